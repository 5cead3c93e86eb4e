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

// Strings are bytes in the ANSI code page in the installer; the tool holds them in UTF-8 until it
// writes them.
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

} // namespace eapack
