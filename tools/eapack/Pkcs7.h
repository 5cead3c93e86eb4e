#pragma once
// Who signed an installer: the Authenticode signatures in its certificate table read far enough to
// name each signer and its digest algorithm. Nothing here checks a signature or a certificate chain;
// that is the signing tool's business. The bytes are untrusted: every length is checked against the
// data, nesting is limited, and anything malformed ends the reading with a reason, never a throw.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace eapack {

// One signature: its signer's subject, as RFC 4514 writes a distinguished name (the last RDN of the
// encoding first, "CN=Test Vendor, O=Test Vendor Ltd, C=GB"), and its digest algorithm ("sha256",
// "sha1", ..., or the dotted OID of one without a short name).
struct TSigner {
  std::string Subject;
  std::string Digest;
  bool Nested = false; // a signature added inside another (osslsigncode -nest, signtool /as)
};

// The signers read, in order: each entry's signature followed by those nested in it. `Problem` is
// empty when everything was read, else "could not read the signature: <why>"; the signers read
// before the problem stay.
struct TSigners {
  std::vector<TSigner> Signers;
  std::string Problem;
};

// The signers of one PKCS #7 ContentInfo holding SignedData (DER), with its nested signatures.
TSigners ReadPkcs7Signers(const std::uint8_t *data, std::size_t size);

// The signers of a certificate table: WIN_CERTIFICATE entries (length, revision, type, then the
// certificate, each entry starting on an 8-byte boundary). Entries of type PKCS_SIGNED_DATA are
// read; another type is a problem.
TSigners ReadCertificateTableSigners(const std::uint8_t *data, std::size_t size);

} // namespace eapack
