// Signs a program as an Authenticode tool lays a signature out, without the cryptography: zero
// padding to 8 bytes, one WIN_CERTIFICATE entry (revision 2.0, PKCS#7 type) at the end, the PE
// security directory pointing at it and a new PE checksum. The installers check that layout, not
// the certificates, and the real signing tools do not run inside Wine: the wizard tests of signed
// installers sign with this.
//   eapack_signer FILE
#include <cstdio>
#include <vector>

#include "core/LittleEndian.h"
#include "core/Streams.h"
#include "package/Signature.h"

int main(int argc, char **argv) {
  using namespace eapack;
  if (argc != 2) {
    std::fputs("usage: eapack_signer FILE\n", stderr);
    return 2;
  }
  std::FILE *file = std::fopen(argv[1], "rb");
  if (!file) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> bytes;
  for (int c; (c = std::fgetc(file)) != EOF;)
    bytes.push_back(static_cast<std::uint8_t>(c));
  std::fclose(file);
  TBufferStream stream(bytes.data(), bytes.size());
  const std::optional<TSigningFields> fields = SigningFields(stream, static_cast<std::int64_t>(bytes.size()));
  if (!fields) {
    std::fprintf(stderr, "%s is no program with a security directory\n", argv[1]);
    return 1;
  }
  bytes.resize((bytes.size() + 7) / 8 * 8, 0);
  const auto table = static_cast<std::uint32_t>(bytes.size());
  const std::uint32_t length = 8 + 1016; // a certificate-sized entry of pattern bytes
  bytes.resize(table + length, 0);
  PutLe32(bytes, table, length);
  PutLe16(bytes, table + 4, 0x0200);
  PutLe16(bytes, table + 6, 0x0002);
  for (std::uint32_t i = 8; i < length; ++i)
    bytes[table + i] = static_cast<std::uint8_t>(i * 7);
  PutLe32(bytes, static_cast<std::size_t>(fields->SecurityEntryAt), table);
  PutLe32(bytes, static_cast<std::size_t>(fields->SecurityEntryAt) + 4, length);
  PutLe32(bytes, static_cast<std::size_t>(fields->ChecksumAt), 0x5A5A5A5A);
  file = std::fopen(argv[1], "wb");
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("signed %s\n", argv[1]);
  return 0;
}
