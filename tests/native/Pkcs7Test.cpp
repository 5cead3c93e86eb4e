// The signers named in an installer's Authenticode signatures, read from the DER of PKCS #7 SignedData
// and from certificate tables: real signatures (tests/data/pkcs7), signatures built here to show
// one rule each, and malformed bytes, which give a reason and never a crash.
//
// The committed signatures were made once with throwaway EC keys:
//   openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes
//     -subj "/C=GB/O=Test Vendor Ltd/CN=Test Vendor" ...                      (c1)
//   openssl req -x509 ... -subj "/CN=Second Signer, Inc./emailAddress=sign@example.com"   (c2)
//   signed.der: osslsigncode sign -h sha256 with c1 on a small PE, then extract-signature
//   nested.der: the same signed again with osslsigncode sign -nest -h sha1 with c2
//   keyid.der:  openssl cms -sign -keyid -md sha384 -noattr with c1 and c2 as an extra certificate
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Pkcs7.h"
#include "SignedImages.h"
#include "TestUtil.h"

namespace eapack::test {
namespace {

const char *const kVendor = "CN=Test Vendor, O=Test Vendor Ltd, C=GB";
const char *const kSecond = "emailAddress=sign@example.com, CN=Second Signer\\, Inc.";

TSigners SignersOf(const Bytes &der) { return ReadPkcs7Signers(der.data(), der.size()); }

std::string Describe(const TSigners &signers) {
  std::string out;
  for (const TSigner &s : signers.Signers)
    out += (s.Nested ? "nested " : "") + s.Subject + " / " + s.Digest + "\n";
  return out + signers.Problem;
}

// DER built by hand, to show one rule at a time.
Bytes Tlv(std::uint8_t tag, const Bytes &contents) {
  Bytes out{tag};
  const std::size_t n = contents.size();
  if (n < 0x80) {
    out.push_back(static_cast<std::uint8_t>(n));
  } else if (n < 0x100) {
    out.insert(out.end(), {0x81, static_cast<std::uint8_t>(n)});
  } else {
    out.insert(out.end(), {0x82, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
  }
  out.insert(out.end(), contents.begin(), contents.end());
  return out;
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}
Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv(0x30, Cat(parts)); }
Bytes Set(std::initializer_list<Bytes> parts) { return Tlv(0x31, Cat(parts)); }
Bytes Text(std::uint8_t tag, const std::string &s) { return Tlv(tag, Bytes(s.begin(), s.end())); }
Bytes Utf8(const std::string &s) { return Text(0x0C, s); }

Bytes Oid(const std::string &dotted) {
  std::vector<std::uint64_t> arcs;
  std::size_t at = 0;
  while (at <= dotted.size()) {
    const std::size_t dot = std::min(dotted.find('.', at), dotted.size());
    arcs.push_back(std::stoull(dotted.substr(at, dot - at)));
    at = dot + 1;
  }
  arcs[1] += arcs[0] * 40;
  Bytes contents;
  for (std::size_t i = 1; i < arcs.size(); ++i) {
    Bytes arc{static_cast<std::uint8_t>(arcs[i] & 0x7F)};
    for (std::uint64_t v = arcs[i] >> 7; v; v >>= 7)
      arc.insert(arc.begin(), static_cast<std::uint8_t>(0x80 | (v & 0x7F)));
    contents.insert(contents.end(), arc.begin(), arc.end());
  }
  return Tlv(0x06, contents);
}

using TRdn = std::vector<std::pair<std::string, Bytes>>; // attribute type (dotted) and value
Bytes Name(const std::vector<TRdn> &rdns) {
  Bytes out;
  for (const TRdn &rdn : rdns) {
    Bytes set;
    for (const auto &[type, value] : rdn) {
      const Bytes attribute = Seq({Oid(type), value});
      set.insert(set.end(), attribute.begin(), attribute.end());
    }
    const Bytes encoded = Tlv(0x31, set);
    out.insert(out.end(), encoded.begin(), encoded.end());
  }
  return Tlv(0x30, out);
}

const Bytes kIssuer = Name({{{"2.5.4.3", Utf8("Test Issuer")}}});
const char *const kSha256 = "2.16.840.1.101.3.4.2.1";

// A ContentInfo of SignedData whose one certificate has `subject`, its signer naming it by issuer and
// serial number (`signerSerial`: another one); `unsignedAttributes` (the [1] element) follow the
// signer's encrypted digest.
Bytes SignedData(const Bytes &subject, const std::string &digest = kSha256,
                 const Bytes &unsignedAttributes = {}, std::uint8_t signerSerial = 5) {
  const Bytes serial = Tlv(0x02, {0x05});
  const Bytes algorithm = Seq({Oid("1.2.840.10045.4.3.2")});
  const Bytes certificate =
      Seq({Seq({Tlv(0xA0, Tlv(0x02, {0x02})), serial, algorithm, kIssuer, Seq({}), subject, Seq({})}),
           algorithm, Tlv(0x03, {0})});
  const Bytes signer = Seq({Tlv(0x02, {1}), Seq({kIssuer, Tlv(0x02, {signerSerial})}), Seq({Oid(digest)}),
                            algorithm, Tlv(0x04, {1, 2, 3}), unsignedAttributes});
  return Seq({Oid("1.2.840.113549.1.7.2"),
              Tlv(0xA0, Seq({Tlv(0x02, {1}), Set({}), Seq({Oid("1.2.840.113549.1.7.1")}),
                             Tlv(0xA0, certificate), Set({signer})}))});
}

// The [1] unsigned attributes holding `signatures` as nested signatures.
Bytes Nesting(const Bytes &signatures) {
  return Tlv(0xA1, Seq({Oid("1.3.6.1.4.1.311.2.4.1"), Tlv(0x31, signatures)}));
}

// A WIN_CERTIFICATE entry of `type` holding `certificate`, padded to 8 bytes that its length leaves out.
Bytes Entry(const Bytes &certificate, std::uint16_t type = 2) {
  return CertificateEntry(certificate, type, false);
}

TEST(Pkcs7, NamesTheSignersOfRealSignatures) {
  const struct {
    const char *File;
    std::string Expected;
  } cases[] = {
      {"pkcs7/signed.der", std::string(kVendor) + " / sha256\n"},
      {"pkcs7/nested.der", std::string(kVendor) + " / sha256\nnested " + kSecond + " / sha1\n"},
      // Named by its key identifier, beside a certificate of another signer.
      {"pkcs7/keyid.der", std::string(kVendor) + " / sha384\n"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Describe(SignersOf(ReadTestData(c.File))), c.Expected) << c.File;
}

TEST(Pkcs7, WritesTheSubjectAsRfc4514Does) {
  const Bytes bmpZoe = Tlv(0x1E, {0x00, 'Z', 0x00, 'o', 0x00, 0xEB, 0xD8, 0x3D, 0xDE, 0x00});
  const struct {
    const char *What;
    Bytes Subject;
    std::string Expected;
  } cases[] = {
      {"the last RDN first",
       Name({{{"2.5.4.6", Text(0x13, "GB")}},
             {{"2.5.4.8", Utf8("Kent")}},
             {{"2.5.4.7", Utf8("Dover")}},
             {{"2.5.4.10", Utf8("V Ltd")}},
             {{"2.5.4.11", Utf8("Dev")}},
             {{"2.5.4.5", Text(0x13, "0042")}},
             {{"1.2.840.113549.1.9.1", Text(0x16, "a@b.c")}},
             {{"2.5.4.3", Utf8("V")}}}),
       "CN=V, emailAddress=a@b.c, serialNumber=0042, OU=Dev, O=V Ltd, L=Dover, ST=Kent, C=GB"},
      {"a multi-valued RDN", Name({{{"2.5.4.11", Utf8("Sales")}, {"2.5.4.3", Utf8("Ann")}}}),
       "OU=Sales+CN=Ann"},
      {"special characters", Name({{{"2.5.4.3", Utf8("#1 \"Smith, John\" +<x>; a\\b ")}}}),
       "CN=\\#1 \\\"Smith\\, John\\\" \\+\\<x\\>\\; a\\\\b\\ "},
      {"control characters", Name({{{"2.5.4.3", Utf8("a\x1B[31mb\n")}}}), "CN=a\\1B[31mb\\0A"},
      {"a BMPString with a surrogate pair", Name({{{"2.5.4.3", bmpZoe}}}), "CN=Zo\xC3\xAB\xF0\x9F\x98\x80"},
      {"Latin-1 in a TeletexString", Name({{{"2.5.4.10", Tlv(0x14, {'Z', 'o', 0xEB})}}}), "O=Zo\xC3\xAB"},
      {"invalid UTF-8", Name({{{"2.5.4.3", Tlv(0x0C, {'a', 0xFF})}}}), "CN=a\xEF\xBF\xBD"},
      {"an unknown attribute type", Name({{{"1.2.3.4.99999", Utf8("x")}}}), "1.2.3.4.99999=x"},
      {"a value that is not a string", Name({{{"2.5.4.3", Tlv(0x02, {5})}}}), "CN=#020105"},
      {"no RDN", Name({}), ""},
  };
  for (const auto &c : cases) {
    const TSigners signers = SignersOf(SignedData(c.Subject));
    ASSERT_EQ(signers.Signers.size(), 1u) << c.What << ": " << signers.Problem;
    EXPECT_EQ(signers.Signers[0].Subject, c.Expected) << c.What;
  }
  const struct {
    const char *Oid;
    const char *Name;
  } digests[] = {{"1.3.14.3.2.26", "sha1"},
                 {"2.16.840.1.101.3.4.2.3", "sha512"},
                 {"1.2.840.113549.2.5", "md5"},
                 {"1.2.3.4", "1.2.3.4"}};
  for (const auto &d : digests)
    EXPECT_EQ(Describe(SignersOf(SignedData(kIssuer, d.Oid))),
              "CN=Test Issuer / " + std::string(d.Name) + "\n");
}

TEST(Pkcs7, ReadsNestedSignaturesToALimit) {
  const Bytes cn = Name({{{"2.5.4.3", Utf8("Inner")}}});
  // Two signatures nested side by side, as values of one attribute, and a timestamp beside them.
  const Bytes timestamp = Seq({Oid("1.3.6.1.4.1.311.3.3.1"), Set({Seq({})})});
  const Bytes twoInOne =
      SignedData(kIssuer, kSha256,
                 Tlv(0xA1, Cat({timestamp, Seq({Oid("1.3.6.1.4.1.311.2.4.1"),
                                                Set({SignedData(cn, "1.3.14.3.2.26"), SignedData(cn)})})})));
  EXPECT_EQ(Describe(SignersOf(twoInOne)),
            "CN=Test Issuer / sha256\nnested CN=Inner / sha1\nnested CN=Inner / sha256\n");

  // Each level inside the one before: four levels of nesting are read, a fifth is refused.
  Bytes chain = SignedData(cn);
  for (int level = 0; level < 5; ++level)
    chain = SignedData(cn, kSha256, Nesting(chain));
  const TSigners signers = SignersOf(chain);
  EXPECT_EQ(signers.Signers.size(), 5u);
  EXPECT_EQ(signers.Problem, "could not read the signature: signatures are nested more than 4 deep");
}

TEST(Pkcs7, MalformedSignaturesGiveAReason) {
  const Bytes signedDer = ReadTestData("pkcs7/signed.der");
  ASSERT_GT(signedDer.size(), 100u);
  auto changed = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
    Bytes b = signedDer;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // signed.der starts 30 82 03 CB, 06 09 <signedData>, A0 82 03 BC, 30 82 03 B8.
  const struct {
    const char *What;
    Bytes Der;
    std::string Reason;
  } cases[] = {
      {"nothing", {}, "the content info is missing"},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, "the content info has tag 0x68 instead of 0x30"},
      {"a cut-off signature", Bytes(signedDer.begin(), signedDer.end() - 1),
       "the content info runs past the end of its data (971 bytes, 970 left)"},
      {"only a tag", Bytes{0x30}, "the content info is cut off in its length"},
      {"an indefinite length", changed(1, {0x80}),
       "the content info has an indefinite length (BER, not DER)"},
      {"a length of five bytes", changed(1, {0x85}), "the content info has a length of 5 bytes"},
      {"a tag of two bytes", SignedData(Seq({Set({Seq({Oid("2.5.4.3"), Bytes{0x1F, 0x81, 0x00, 0x00}})})})),
       "the value of a subject attribute has a tag number of more than one byte"},
      {"data instead of signed data", changed(14, {0x01}),
       "the content is not signed data (content type 1.2.840.113549.1.7.1)"},
      {"an object identifier cut off in an arc", changed(5, {0x01, 0x86}),
       "the content type has an object identifier cut off in an arc"},
      {"no signer",
       Seq({Oid("1.2.840.113549.1.7.2"), Tlv(0xA0, Seq({Tlv(0x02, {1}), Set({}), Seq({}), Set({})}))}),
       "the signature has no signer"},
      {"a signer whose certificate is missing", SignedData(kIssuer, kSha256, {}, 6),
       "the signer's certificate is not among the certificates of the signature"},
      {"a broken subject", SignedData(Seq({Set({Seq({Oid("2.5.4.3")})})})),
       "the value of a subject attribute is missing"},
      {"a broken nested signature", SignedData(kIssuer, kSha256, Nesting(Seq({Oid("1.2.3")}))),
       "the content is not signed data (content type 1.2.3)"},
  };
  for (const auto &c : cases) {
    const TSigners signers = SignersOf(c.Der);
    EXPECT_EQ(signers.Problem, "could not read the signature: " + c.Reason) << c.What;
  }
  // The signer read before a broken nested signature stays.
  EXPECT_EQ(SignersOf(cases[std::size(cases) - 1].Der).Signers.size(), 1u);
}

// Every cut and every changed byte of a real nested signature: a reason or signers, never more
// reading than the bytes hold (the sanitizers watch).
TEST(Pkcs7, AnyDamageEndsTheReadingCleanly) {
  const Bytes nested = ReadTestData("pkcs7/nested.der");
  for (std::size_t size = 0; size < nested.size(); ++size) {
    const Bytes cut(nested.begin(), nested.begin() + static_cast<std::ptrdiff_t>(size));
    const TSigners signers = ReadPkcs7Signers(cut.data(), cut.size());
    ASSERT_EQ(signers.Problem.rfind("could not read the signature: ", 0), 0u) << size;
  }
  for (std::size_t at = 0; at < nested.size(); ++at) {
    Bytes damaged = nested;
    damaged[at] ^= 0xFF;
    const TSigners signers = ReadPkcs7Signers(damaged.data(), damaged.size());
    ASSERT_TRUE(!signers.Problem.empty() || !signers.Signers.empty()) << at;
    ASSERT_LE(signers.Signers.size(), 2u) << at;
  }
}

TEST(Pkcs7, ReadsEachEntryOfACertificateTable) {
  const Bytes signedDer = ReadTestData("pkcs7/signed.der");
  const Bytes nested = ReadTestData("pkcs7/nested.der");
  auto read = [](const Bytes &table) {
    return Describe(ReadCertificateTableSigners(table.data(), table.size()));
  };
  const std::string vendor = std::string(kVendor) + " / sha256\n";
  Bytes unpadded = Entry(signedDer); // the last entry's padding left out
  unpadded.resize(8 + signedDer.size());
  Bytes cutEntry = Entry(signedDer);
  cutEntry[0] = 0xFF;
  cutEntry[1] = 0xFF;
  const struct {
    const char *What;
    Bytes Table;
    std::string Expected;
  } cases[] = {
      {"one entry", Entry(signedDer), vendor},
      {"one entry without its padding", unpadded, vendor},
      {"two entries, the second nested", Cat({Entry(signedDer), Entry(nested)}),
       vendor + vendor + "nested " + kSecond + " / sha1\n"},
      {"an X.509 entry first", Cat({Entry(signedDer, 1), Entry(signedDer)}),
       vendor +
           "could not read the signature: certificate table entry 1: a certificate of type 1, not a PKCS "
           "#7 signature"},
      {"garbage in the second entry", Cat({Entry(signedDer), Entry(Bytes(16, 0xAB))}),
       vendor + "could not read the signature: certificate table entry 2: the content info has tag 0xAB "
                "instead of 0x30"},
      {"an entry longer than the table", cutEntry,
       "could not read the signature: certificate table entry 1 has a length of 65535 bytes, 984 left in the "
       "table"},
      {"an entry shorter than its header", Bytes(8, 0),
       "could not read the signature: certificate table entry 1 has a length of 0 bytes, 8 left in the "
       "table"},
      {"no entry", Bytes(7, 0), "could not read the signature: the certificate table holds no entry"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(read(c.Table), c.Expected) << c.What;
}

} // namespace
} // namespace eapack::test
