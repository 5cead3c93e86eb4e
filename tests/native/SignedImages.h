#pragma once
// Signatures laid out as the signing tools lay them out, without their cryptography: WIN_CERTIFICATE
// entries, and a certificate table after an image that its PE security directory points at.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "EapackFixture.h"
#include "package/StubImage.h"

namespace eapack::test {

// Fields of the PE32 optional header of an image whose headers begin at `peOffset` (MakePeImage puts
// them at 0x80, PrepareStubImage at 256).
constexpr std::size_t ChecksumAt(std::size_t peOffset = kStubPeOffset) { return peOffset + 4 + 20 + 64; }
constexpr std::size_t SecurityDirectoryAt(std::size_t peOffset = kStubPeOffset) {
  return peOffset + 4 + 20 + 96 + 4 * 8;
}

// A WIN_CERTIFICATE, revision 2.0, of `type` (2: PKCS#7 signed data) holding `body`, with zeros up to
// an 8-byte boundary, which its length counts unless `lengthPadded` is false.
inline Bytes CertificateEntry(const Bytes &body, std::uint16_t type = 2, bool lengthPadded = true) {
  Bytes entry(8 + body.size(), 0);
  std::copy(body.begin(), body.end(), entry.begin() + 8);
  const std::size_t length = lengthPadded ? (entry.size() + 7) / 8 * 8 : entry.size();
  entry.resize((entry.size() + 7) / 8 * 8, 0);
  Put32(entry, 0, static_cast<std::uint32_t>(length));
  Put16(entry, 4, 0x0200);
  Put16(entry, 6, type);
  return entry;
}

// `built` signed: zeros to an 8-byte boundary, then `entries` as the certificate table, with the
// security directory entry at `security` pointing at it.
inline Bytes SignImage(Bytes built, const std::vector<Bytes> &entries,
                       std::size_t security = SecurityDirectoryAt()) {
  built.resize((built.size() + 7) / 8 * 8, 0);
  const std::size_t table = built.size();
  for (const Bytes &entry : entries)
    built.insert(built.end(), entry.begin(), entry.end());
  Put32(built, security, static_cast<std::uint32_t>(table));
  Put32(built, security + 4, static_cast<std::uint32_t>(built.size() - table));
  return built;
}

} // namespace eapack::test
