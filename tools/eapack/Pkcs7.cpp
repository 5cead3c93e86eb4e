/*
 * Names the signers of Authenticode signatures by walking their DER encoding only as far as
 * needed. TReader splits bytes into tag-length-value elements. ReadContentInfo and ReadSignerInfo
 * call each other to go from a ContentInfo to its first SignerInfo, then into any signatures
 * nested in that signer's unsigned attributes. The signer's certificate is found among the
 * SignedData's certificates by issuer and serial, or by subject key identifier, and its subject is
 * rendered as an RFC 4514 string. ReadInto turns every failure into text appended to
 * TSigners::Problem and keeps the signers already pushed.
 */
#include "Pkcs7.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "core/AnsiText.h"

namespace eapack {

namespace {

// Why the reading stopped; caught before it leaves this file.
class EDer : public std::runtime_error {
  using std::runtime_error::runtime_error;
};

// How deep signatures may be nested in one another: a signing tool nests one level.
constexpr int kMaxNesting = 4;

// These dotted forms are compared with DottedOid's output, so they must be written exactly as it
// renders them.
constexpr const char *kSignedData = "1.2.840.113549.1.7.2";
constexpr const char *kNestedSignature = "1.3.6.1.4.1.311.2.4.1";
constexpr const char *kSubjectKeyIdentifier = "2.5.29.14";

// Single identifier octets are enough here because TReader refuses multi-byte tags.
constexpr std::uint8_t kInteger = 0x02;
constexpr std::uint8_t kOctetString = 0x04;
constexpr std::uint8_t kOid = 0x06;
constexpr std::uint8_t kSequence = 0x30;
constexpr std::uint8_t kSet = 0x31;
constexpr std::uint8_t kContext0 = 0xA0; // [0], constructed
constexpr std::uint8_t kContext1 = 0xA1;
constexpr std::uint8_t kContext3 = 0xA3;
// A signer named by key identifier carries it as an implicit [0], so its tag is primitive, unlike
// kContext0.
constexpr std::uint8_t kKeyIdentifier = 0x80; // [0], primitive

struct TBytes {
  const std::uint8_t *Data = nullptr;
  std::size_t Size = 0;
  // Empty ranges compare equal without touching Data, which is null in a default TBytes.
  bool operator==(const TBytes &other) const {
    return Size == other.Size && (Size == 0 || std::memcmp(Data, other.Data, Size) == 0);
  }
};

// One element: its identifier octet, its contents and its whole encoding.
struct TElement {
  std::uint8_t Tag = 0;
  TBytes Contents;
  // Whole runs from the identifier octet through the last content byte; issuers are compared on it
  // and nested signatures are read again from it.
  TBytes Whole;
};

// Gives two uppercase hex digits of the low byte, so 0x3A becomes "3A"; higher bits are masked
// away.
std::string Hex2(unsigned value) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[(value >> 4) & 15], digits[value & 15]};
}

// The elements one after another in some bytes: the contents of a SEQUENCE or a SET.
class TReader {
public:
  // The reader does not own the bytes: the TBytes it came from must outlive it and every element
  // it returns.
  explicit TReader(TBytes bytes) : P_(bytes.Data), End_(bytes.Data + bytes.Size) {}

  bool AtEnd() const { return P_ == End_; }
  bool NextIs(std::uint8_t tag) const { return P_ != End_ && *P_ == tag; }

  // Reads one element and moves past it. A length byte below 0x80 is the length itself. Otherwise
  // its low seven bits count the big-endian length bytes that follow: for 0x82 0x01 0x00 the count
  // is 2 and the length 256. Each error names `what`, so messages read as a path into the
  // structure.
  TElement Read(const std::string &what) {
    const std::uint8_t *start = P_;
    if (P_ == End_)
      throw EDer(what + " is missing");
    const std::uint8_t tag = *P_++;
    if ((tag & 0x1F) == 0x1F)
      throw EDer(what + " has a tag number of more than one byte");
    if (P_ == End_)
      throw EDer(what + " is cut off in its length");
    std::size_t length = *P_++;
    if (length & 0x80) {
      const std::size_t count = length & 0x7F;
      if (count == 0)
        throw EDer(what + " has an indefinite length (BER, not DER)");
      // Accepting at most four length bytes keeps the length within 32 bits, so the shifts below
      // cannot overflow a size_t.
      if (count > 4)
        throw EDer(what + " has a length of " + std::to_string(count) + " bytes");
      if (static_cast<std::size_t>(End_ - P_) < count)
        throw EDer(what + " is cut off in its length");
      length = 0;
      for (std::size_t i = 0; i < count; ++i)
        length = length << 8 | *P_++;
    }
    // Checked once the length is known, so Contents and Whole both stay inside the data.
    const auto left = static_cast<std::size_t>(End_ - P_);
    if (length > left)
      throw EDer(what + " runs past the end of its data (" + std::to_string(length) + " bytes, " +
                 std::to_string(left) + " left)");
    const TElement element{tag, {P_, length}, {start, static_cast<std::size_t>(P_ + length - start)}};
    P_ += length;
    return element;
  }

  // The next element, which must have `tag`: checked before its length, so that bytes of another
  // kind are named as such.
  TElement Expect(std::uint8_t tag, const std::string &what) {
    // At the end of the data the tag is not compared; Read then reports the element as missing.
    if (P_ != End_ && *P_ != tag)
      throw EDer(what + " has tag 0x" + Hex2(*P_) + " instead of 0x" + Hex2(tag));
    return Read(what);
  }

private:
  const std::uint8_t *P_;
  const std::uint8_t *End_;
};

// Each byte gives seven bits of an arc, and a set high bit means more bytes follow. The first arc
// decoded holds two: below 40 it is 0.x, below 80 it is 1.(x-40), otherwise 2.(x-80). For example,
// the single byte 0x55 (85) gives "2.5", and bytes 0x86 0x48 give a later arc of 6<<7 | 0x48 =
// 840.
std::string DottedOid(const TElement &oid, const std::string &what) {
  const TBytes &b = oid.Contents;
  if (b.Size == 0)
    throw EDer(what + " is an empty object identifier");
  std::string out;
  std::uint64_t value = 0;
  bool first = true;
  for (std::size_t i = 0; i < b.Size; ++i) {
    // Checked before the shift, so an arc longer than 64 bits is refused instead of losing its
    // high bits.
    if (value > (UINT64_MAX >> 7))
      throw EDer(what + " has an object identifier arc too large to read");
    value = value << 7 | (b.Data[i] & 0x7F);
    if (b.Data[i] & 0x80)
      continue;
    if (first) {
      const std::uint64_t top = value < 40 ? 0 : value < 80 ? 1 : 2;
      out = std::to_string(top) + "." + std::to_string(value - top * 40);
      first = false;
    } else {
      out += "." + std::to_string(value);
    }
    value = 0;
  }
  // A last byte with its continuation bit set means the final arc never ended.
  if (b.Data[b.Size - 1] & 0x80)
    throw EDer(what + " has an object identifier cut off in an arc");
  return out;
}

std::string ReadOid(TReader &reader, const std::string &what) {
  return DottedOid(reader.Expect(kOid, what), what);
}

// Surrogate halves and values past U+10FFFF become U+FFFD, so each call appends a well-formed
// sequence. For example, U+00E9 takes the two-byte branch and becomes C3 A9.
void AppendUtf8(std::string &out, std::uint32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The UTF-8 of a directory string, or nothing for a type that is not one.
bool DirectoryString(const TElement &value, std::string &out) {
  const TBytes &b = value.Contents;
  switch (value.Tag) {
  case 0x0C: // UTF8String
    out = SanitizeUtf8(std::string(reinterpret_cast<const char *>(b.Data), b.Size));
    return true;
  case 0x12: // NumericString
  case 0x13: // PrintableString
  case 0x14: // TeletexString, which certificates use for Latin-1
  case 0x16: // IA5String
  case 0x1A: // VisibleString
    // Each byte is taken as the code point of the same value, which reads the string as Latin-1:
    // 0xE9 becomes U+00E9.
    for (std::size_t i = 0; i < b.Size; ++i)
      AppendUtf8(out, b.Data[i]);
    return true;
  case 0x1E: // BMPString: UTF-16, big endian
    // Code units are read in big-endian pairs. A high surrogate followed by a low one is combined,
    // so D800 DC00 gives U+10000, and the loop then skips the low half. An unpaired half reaches
    // AppendUtf8 as a surrogate and comes out as U+FFFD.
    for (std::size_t i = 0; i + 1 < b.Size; i += 2) {
      std::uint32_t c = static_cast<std::uint32_t>(b.Data[i] << 8 | b.Data[i + 1]);
      if (c >= 0xD800 && c < 0xDC00 && i + 3 < b.Size) {
        const std::uint32_t low = static_cast<std::uint32_t>(b.Data[i + 2] << 8 | b.Data[i + 3]);
        if (low >= 0xDC00 && low < 0xE000) {
          c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
          i += 2;
        }
      }
      AppendUtf8(out, c);
    }
    // A leftover odd byte cannot form a code unit, so it is shown as one U+FFFD.
    if (b.Size % 2 != 0)
      AppendUtf8(out, 0xFFFD);
    return true;
  case 0x1C: // UniversalString: UTF-32, big endian
    for (std::size_t i = 0; i + 3 < b.Size; i += 4)
      AppendUtf8(out, static_cast<std::uint32_t>(b.Data[i]) << 24 |
                          static_cast<std::uint32_t>(b.Data[i + 1]) << 16 |
                          static_cast<std::uint32_t>(b.Data[i + 2]) << 8 | b.Data[i + 3]);
    // Trailing bytes short of a whole code point are shown as one U+FFFD.
    if (b.Size % 4 != 0)
      AppendUtf8(out, 0xFFFD);
    return true;
  // Any other tag returns false, and the caller writes the value in hex.
  default:
    return false;
  }
}

// An attribute value as RFC 4514 writes it: special characters escaped with a backslash, control
// characters as \XX, a value of another type than a string as # and the hex of its encoding.
std::string AttributeValue(const TElement &value) {
  std::string text;
  // A value of a non-string type is written as # followed by the hex of its whole encoding, tag
  // and length included.
  if (!DirectoryString(value, text)) {
    std::string hex = "#";
    for (std::size_t i = 0; i < value.Whole.Size; ++i)
      hex += Hex2(value.Whole.Data[i]);
    return hex;
  }
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F)
      out += "\\" + Hex2(c);
    else if (std::strchr("\"+,;<>\\", c) || (i == 0 && (c == '#' || c == ' ')) ||
             (i + 1 == text.size() && c == ' '))
      out.append("\\").push_back(static_cast<char>(c));
    else
      out += static_cast<char>(c);
  }
  return out;
}

// Gives short names for common attribute types; any other type is written as its dotted OID.
std::string AttributeName(const std::string &oid) {
  static const std::pair<const char *, const char *> names[] = {
      {"2.5.4.3", "CN"},
      {"2.5.4.10", "O"},
      {"2.5.4.11", "OU"},
      {"2.5.4.6", "C"},
      {"2.5.4.7", "L"},
      {"2.5.4.8", "ST"},
      {"2.5.4.5", "serialNumber"},
      {"1.2.840.113549.1.9.1", "emailAddress"},
      {"2.5.4.9", "street"},
      {"0.9.2342.19200300.100.1.25", "DC"},
      {"0.9.2342.19200300.100.1.1", "UID"},
  };
  for (const auto &[dotted, name] : names)
    if (oid == dotted)
      return name;
  return oid;
}

// A Name (a SEQUENCE of RDNs) in RFC 4514 order: its last RDN first, the values of a multi-valued
// RDN joined by +.
std::string DistinguishedName(const TElement &name) {
  // RDNs are collected in encoding order and joined in reverse, so an encoding of C, O, CN reads
  // "CN=..., O=..., C=...".
  std::vector<std::string> rdns;
  TReader reader(name.Contents);
  while (!reader.AtEnd()) {
    TReader rdn(reader.Expect(kSet, "an RDN of the signer's subject").Contents);
    std::string text;
    while (!rdn.AtEnd()) {
      TReader attribute(rdn.Expect(kSequence, "an attribute of the signer's subject").Contents);
      const std::string type = ReadOid(attribute, "the type of a subject attribute");
      const TElement value = attribute.Read("the value of a subject attribute");
      // The values of one multi-valued RDN keep their encoded order and are joined by +.
      text += (text.empty() ? "" : "+") + AttributeName(type) + "=" + AttributeValue(value);
    }
    rdns.push_back(text);
  }
  std::string out;
  for (auto it = rdns.rbegin(); it != rdns.rend(); ++it)
    out += (out.empty() ? "" : ", ") + *it;
  return out;
}

// An unknown digest algorithm falls back to its dotted OID, as TSigner::Digest allows.
std::string DigestName(const std::string &oid) {
  static const std::pair<const char *, const char *> names[] = {
      {"1.3.14.3.2.26", "sha1"},
      {"2.16.840.1.101.3.4.2.1", "sha256"},
      {"2.16.840.1.101.3.4.2.2", "sha384"},
      {"2.16.840.1.101.3.4.2.3", "sha512"},
      {"1.2.840.113549.2.5", "md5"},
  };
  for (const auto &[dotted, name] : names)
    if (oid == dotted)
      return name;
  return oid;
}

// What names the signer's certificate in a SignerInfo: its issuer and serial number, or the key
// identifier in its extensions.
struct TSignerId {
  TBytes Issuer; // the whole Name
  TBytes Serial; // the INTEGER's contents
  TBytes KeyId;  // when named by its key identifier
  bool ByKeyId = false;
};

// The subject key identifier among a certificate's extensions ([3] of the TBSCertificate).
bool SubjectKeyId(TReader &tbs, TBytes &keyId) {
  // Scans the rest of the TBSCertificate, passing over any optional unique IDs, for the [3]
  // wrapper that holds the extensions.
  while (!tbs.AtEnd()) {
    const TElement field = tbs.Read("a field of a certificate");
    if (field.Tag != kContext3)
      continue;
    TReader wrapper(field.Contents);
    TReader extensions(wrapper.Expect(kSequence, "a certificate's extensions").Contents);
    while (!extensions.AtEnd()) {
      TReader extension(extensions.Expect(kSequence, "a certificate extension").Contents);
      const std::string oid = ReadOid(extension, "the type of a certificate extension");
      TElement value = extension.Read("a certificate extension's value");
      // An optional BOOLEAN (tag 0x01) may come before the value; it is read past so that `value`
      // becomes the OCTET STRING after it.
      if (value.Tag == 0x01) // critical
        value = extension.Read("a certificate extension's value");
      if (oid != kSubjectKeyIdentifier || value.Tag != kOctetString)
        continue;
      // The extension's OCTET STRING wraps a second OCTET STRING, whose contents are the key
      // identifier.
      TReader inner(value.Contents);
      keyId = inner.Expect(kOctetString, "a certificate's subject key identifier").Contents;
      return true;
    }
  }
  // With no [3] field, or none holding a subject key identifier, the certificate cannot match a
  // signer named by key.
  return false;
}

// The subject of the certificate that `id` names, among the certificates [0] of a SignedData.
std::string SignerSubject(const std::vector<TElement> &certificates, const TSignerId &id) {
  // Certificates are tried in order, and the first match wins.
  for (const TElement &certificate : certificates) {
    if (certificate.Tag != kSequence)
      continue; // an attribute certificate or another choice
    TReader outer(certificate.Contents);
    TReader tbs(outer.Expect(kSequence, "a certificate's signed part").Contents);
    // The optional [0] version comes first. The fields after it follow in a fixed order, each
    // checked for its tag, so a misplaced field fails with a named reason.
    if (tbs.NextIs(kContext0))
      tbs.Read("a certificate's version");
    const TElement serial = tbs.Expect(kInteger, "a certificate's serial number");
    tbs.Expect(kSequence, "a certificate's signature algorithm");
    const TElement issuer = tbs.Expect(kSequence, "a certificate's issuer");
    tbs.Expect(kSequence, "a certificate's validity");
    const TElement subject = tbs.Expect(kSequence, "a certificate's subject");
    bool match = false;
    if (id.ByKeyId) {
      tbs.Expect(kSequence, "a certificate's public key");
      TBytes keyId;
      match = SubjectKeyId(tbs, keyId) && keyId == id.KeyId;
    } else {
      // The issuer is compared on its whole encoding, so the same name encoded with another string
      // type does not match; the serial is compared on the INTEGER's contents.
      match = issuer.Whole == id.Issuer && serial.Contents == id.Serial;
    }
    if (match)
      return DistinguishedName(subject);
  }
  // This reaches ReadInto as the problem. The signer is not pushed, because push_back runs only
  // after SignerSubject returns.
  throw EDer("the signer's certificate is not among the certificates of the signature");
}

// Declared ahead of ReadSignerInfo, which recurses into it for nested signatures.
void ReadContentInfo(TBytes der, int depth, std::vector<TSigner> &out);

// The first SignerInfo of a SignedData: its signer, then the signatures nested in its unsigned
// attributes.
void ReadSignerInfo(const TElement &info, const std::vector<TElement> &certificates, int depth,
                    std::vector<TSigner> &out) {
  TReader reader(info.Contents);
  reader.Expect(kInteger, "the signer info's version");
  TSignerId id;
  // A SEQUENCE is an issuer and serial number, and the primitive [0] is a key identifier; these
  // are the two forms handled.
  if (reader.NextIs(kSequence)) {
    TReader issuerAndSerial(reader.Read("the signer's issuer and serial number").Contents);
    id.Issuer = issuerAndSerial.Expect(kSequence, "the signer's issuer").Whole;
    id.Serial = issuerAndSerial.Expect(kInteger, "the signer's serial number").Contents;
  } else if (reader.NextIs(kKeyIdentifier)) {
    id.KeyId = reader.Read("the signer's key identifier").Contents;
    id.ByKeyId = true;
  } else {
    throw EDer("the signer info names its signer neither by issuer and serial number nor by key "
               "identifier");
  }
  TReader digest(reader.Expect(kSequence, "the signer's digest algorithm").Contents);
  TSigner signer;
  signer.Digest = DigestName(ReadOid(digest, "the signer's digest algorithm"));
  // Depth 0 is the outermost signature; every signer reached through a nested attribute is marked
  // Nested.
  signer.Nested = depth > 0;
  // The optional signed attributes, the algorithm and the signature value are only stepped over;
  // nothing is checked against them.
  if (reader.NextIs(kContext0))
    reader.Read("the signed attributes");
  reader.Expect(kSequence, "the signature algorithm");
  reader.Expect(kOctetString, "the encrypted digest");
  signer.Subject = SignerSubject(certificates, id);
  // The signer is pushed before its nested signatures are read. This gives the order parent then
  // children, and the parent stays in `out` if a nested one fails.
  out.push_back(signer);
  if (!reader.NextIs(kContext1))
    return;
  TReader attributes(reader.Read("the unsigned attributes").Contents);
  while (!attributes.AtEnd()) {
    TReader attribute(attributes.Expect(kSequence, "an unsigned attribute").Contents);
    const std::string type = ReadOid(attribute, "the type of an unsigned attribute");
    const TElement values = attribute.Expect(kSet, "the values of an unsigned attribute");
    if (type != kNestedSignature)
      continue; // a timestamp, for one
    // Depth counts from 0, so signers down to depth kMaxNesting are read; a nested attribute found
    // at depth 4 is refused.
    if (depth + 1 > kMaxNesting)
      throw EDer("signatures are nested more than " + std::to_string(kMaxNesting) + " deep");
    TReader nested(values.Contents);
    // One attribute's SET may hold several ContentInfos; each is read in turn at the next depth.
    while (!nested.AtEnd())
      ReadContentInfo(nested.Read("a nested signature").Whole, depth + 1, out);
  }
}

// Checks that the outer ContentInfo is SignedData, then skips the version, digest algorithms and
// encapsulated content. It collects the optional [0] certificates, each kept whole for
// SignerSubject, and skips the optional [1] revocation lists. Only the first SignerInfo is read.
void ReadContentInfo(TBytes der, int depth, std::vector<TSigner> &out) {
  TReader top(der);
  TReader contentInfo(top.Expect(kSequence, "the content info").Contents);
  const std::string type = ReadOid(contentInfo, "the content type");
  if (type != kSignedData)
    throw EDer("the content is not signed data (content type " + type + ")");
  TReader wrapper(contentInfo.Expect(kContext0, "the signed data's wrapper").Contents);
  TReader signedData(wrapper.Expect(kSequence, "the signed data").Contents);
  signedData.Expect(kInteger, "the signed data's version");
  signedData.Expect(kSet, "the digest algorithms");
  signedData.Expect(kSequence, "the signed content");
  std::vector<TElement> certificates;
  if (signedData.NextIs(kContext0)) {
    TReader set(signedData.Read("the certificates").Contents);
    while (!set.AtEnd())
      certificates.push_back(set.Read("a certificate"));
  }
  if (signedData.NextIs(kContext1))
    signedData.Read("the revocation lists");
  TReader signerInfos(signedData.Expect(kSet, "the signer infos").Contents);
  // An empty SignerInfos SET is reported as a problem, not as zero signers.
  if (signerInfos.AtEnd())
    throw EDer("the signature has no signer");
  ReadSignerInfo(signerInfos.Expect(kSequence, "the signer info"), certificates, depth, out);
}

// The first problem gets the prefix that TSigners documents; later ones are joined with "; ".
void AddProblem(TSigners &signers, const std::string &why) {
  signers.Problem += (signers.Problem.empty() ? "could not read the signature: " : "; ") + why;
}

// Reads into `signers`; a problem is added to those already there.
void ReadInto(TSigners &signers, TBytes der, const std::string &where) {
  // Both EDer and any other std::exception, such as a failed allocation, end the reading with a
  // reason in Problem.
  try {
    ReadContentInfo(der, 0, signers.Signers);
  } catch (const EDer &e) {
    AddProblem(signers, where + e.what());
  } catch (const std::exception &e) {
    AddProblem(signers, where + e.what());
  }
}

// Reads a little-endian value of `bytes` bytes; 10 02 00 00 read with 4 gives 0x210 (528).
std::uint32_t Le(const std::uint8_t *p, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | p[i];
  return value;
}

} // namespace

TSigners ReadPkcs7Signers(const std::uint8_t *data, std::size_t size) {
  TSigners signers;
  ReadInto(signers, {data, size}, "");
  return signers;
}

// Works in two passes. First the table is split into entries, where each WIN_CERTIFICATE header
// has its length at 0, its revision at 4 and its type at 6. Then each entry of type 2
// (PKCS_SIGNED_DATA) has its data after the 8-byte header read as PKCS #7.
TSigners ReadCertificateTableSigners(const std::uint8_t *data, std::size_t size) {
  TSigners signers;
  struct TEntry {
    std::size_t Offset, Length;
    std::uint16_t Type;
  };
  std::vector<TEntry> entries;
  // The loop stops when fewer than 8 bytes, one header, remain; such trailing bytes are not
  // reported.
  for (std::size_t offset = 0; size - offset >= 8;) {
    const std::size_t length = Le(data + offset, 4);
    // A length below 8 cannot hold its own header, and one past the table's end cannot be read;
    // either stops the split and keeps the entries already found.
    if (length < 8 || length > size - offset) {
      AddProblem(signers, "certificate table entry " + std::to_string(entries.size() + 1) +
                              " has a length of " + std::to_string(length) + " bytes, " +
                              std::to_string(size - offset) + " left in the table");
      break;
    }
    entries.push_back({offset, length, static_cast<std::uint16_t>(Le(data + offset + 6, 2))});
    // Entries start on 8-byte boundaries, so a length of 1001 advances 1008. The min keeps offset
    // at or below size when the last entry is unpadded, so size - offset cannot wrap.
    offset += std::min(size - offset, (length + 7) / 8 * 8);
  }
  if (entries.empty() && signers.Problem.empty())
    AddProblem(signers, "the certificate table holds no entry");
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TEntry &entry = entries[i];
    // Entry numbers prefix the messages only when the table has more than one entry.
    const std::string where =
        entries.size() > 1 ? "certificate table entry " + std::to_string(i + 1) + ": " : std::string();
    if (entry.Type == 2)
      ReadInto(signers, {data + entry.Offset + 8, entry.Length - 8}, where);
    else
      AddProblem(signers,
                 where + "a certificate of type " + std::to_string(entry.Type) + ", not a PKCS #7 signature");
  }
  return signers;
}

} // namespace eapack
