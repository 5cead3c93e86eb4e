// The reading of signers from Authenticode signatures on arbitrary bytes, as a PKCS #7 ContentInfo and
// as a certificate table. Whatever the bytes, the reading ends with signers or a reason, never a
// throw, and every subject it gives is valid UTF-8.
#include <cstdint>
#include <cstdlib>

#include "Pkcs7.h"
#include "core/AnsiText.h"

namespace {

void Check(const eapack::TSigners &signers) {
  if (!signers.Problem.empty() && signers.Problem.rfind("could not read the signature: ", 0) != 0)
    std::abort();
  for (const eapack::TSigner &signer : signers.Signers)
    if (!eapack::IsValidUtf8(signer.Subject) || signer.Digest.empty())
      std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Check(eapack::ReadPkcs7Signers(data, size));
  Check(eapack::ReadCertificateTableSigners(data, size));
  return 0;
}
