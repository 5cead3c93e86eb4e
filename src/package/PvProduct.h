#pragma once
// The product's fields: what the package and the uninstall data both store, under the same tags,
// and what the authoring tool reads from a manifest. One record and one table, so that a field is
// added in one place.
#include <array>
#include <cstdint>
#include <string>

namespace eapack {

class TTagStreamAdapter;

// Tags of the product fields, the same in the package and in the uninstall data.
enum : std::int32_t {
  kTagProductName = 2,
  kTagVersionMajor = 3,
  kTagVersionMinor = 4,
  kTagBuild = 5,
  kTagRelease = 6,
  kTagPublisher = 7,
  kTagWebsite = 8,
  kTagAddress = 9,
  kTagContactName = 10,
  kTagContactEmail = 11,
};

// The package and the uninstall data keep their strings (all but the translations, which are UTF-8
// anyway) in the ANSI code page of the system that reads them, unless this integer field, written
// first after the magic, names UTF-8. Data whose strings are all ASCII never carry it and stay byte
// for byte what they were before it existed; readers that do not know it skip it. Once read, the
// programs hold every string in UTF-8.
constexpr std::int32_t kTagCodePage = 29;
constexpr std::int32_t kCodePageUtf8 = 65001;

// A document's text in RTF: bytes that the rich-text reader decodes itself, in neither code page.
inline bool IsRichText(const std::string &text) { return text.starts_with("{\\rtf"); }

// Strings in UTF-8 (see kTagCodePage).
struct TPvProduct {
  std::string ProductName;
  std::int32_t VersionMajor = 1;
  std::int32_t VersionMinor = 0;
  std::int32_t Build = 0;
  std::int32_t Release = 0;
  std::string Publisher;
  std::string Website;
  std::string Address;
  std::string ContactName;
  std::string ContactEmail;
};

// One field: its tag, the key that names it in manifests and reports, the label of the text
// report, and the member that holds it (a text or a number).
struct TPvProductField {
  std::int32_t Tag;
  const char *Key;
  const char *Label;
  std::string TPvProduct::*Text;
  std::int32_t TPvProduct::*Number;
};

// In the order in which the fields are written.
inline constexpr std::array<TPvProductField, 10> kProductFields = {{
    {kTagProductName, "name", "Product", &TPvProduct::ProductName, nullptr},
    {kTagVersionMajor, "version_major", "Major version", nullptr, &TPvProduct::VersionMajor},
    {kTagVersionMinor, "version_minor", "Minor version", nullptr, &TPvProduct::VersionMinor},
    {kTagBuild, "build", "Build", nullptr, &TPvProduct::Build},
    {kTagRelease, "release", "Release", nullptr, &TPvProduct::Release},
    {kTagPublisher, "publisher", "Publisher", &TPvProduct::Publisher, nullptr},
    {kTagWebsite, "website", "Website", &TPvProduct::Website, nullptr},
    {kTagAddress, "address", "Address", &TPvProduct::Address, nullptr},
    {kTagContactName, "contact_name", "Contact", &TPvProduct::ContactName, nullptr},
    {kTagContactEmail, "contact_email", "E-mail", &TPvProduct::ContactEmail, nullptr},
}};

// Reads the field at the adapter's current tag (texts scrambled). False when the tag is not a
// product field. A text whose length runs past the data is not stored.
bool ReadProductField(TTagStreamAdapter &adapter, TPvProduct &product);
// Writes every product field in table order, texts scrambled.
void WriteProductFields(TTagStreamAdapter &adapter, const TPvProduct &product);

// False when every text of the product is ASCII.
bool ProductNeedsUtf8(const TPvProduct &product);
// Converts every text of the product from the ANSI code page (AnsiToUtf8).
void ProductTextsFromAnsi(TPvProduct &product);
// Writes the field that marks the data's strings as UTF-8, when `utf8`.
void WriteCodePage(TTagStreamAdapter &adapter, bool utf8);

} // namespace eapack
