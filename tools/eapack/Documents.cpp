/*
 * Checks and prepares what a manifest names besides packed files. Document bytes are normalized
 * for storage, and a banner is judged by decoding it as JPEG and fitting it into the wizard's
 * strip. Text ids are looked up among the installer's default strings.
 */
#include "Documents.h"

#include <vector>

#include "core/AnsiText.h"
#include "core/Resample.h"
#include "package/JpegPicture.h"
#include "texts/DefStrings.h"
#include "wizard/WizardLayout.h"

namespace eapack {

std::string PrepareDocument(const std::string &bytes) {
  // Only bytes that begin exactly with "{\rtf" count as RTF, so RTF behind a byte-order mark is
  // treated as plain text.
  if (bytes.compare(0, 5, "{\\rtf") == 0)
    return bytes;
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  // Text that is not valid UTF-8 once the mark is removed is taken as Windows-1252; a lone byte
  // 0xE9 becomes "é".
  return IsValidUtf8(text) ? text : AnsiToUtf8(text);
}

std::string CheckBanner(const std::string &bytes) {
  if (bytes.empty())
    return "is empty";
  try {
    TJpegPicture picture;
    picture.LoadFromBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } catch (const std::exception &e) {
    return std::string("is not a JPEG picture that can be decoded: ") + e.what();
  }
  return {};
}

std::string BannerShapeWarning(const std::string &bytes) {
  TJpegPicture picture;
  try {
    picture.LoadFromBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  } catch (const std::exception &) {
    return {}; // CheckBanner says what is wrong
  }
  const TSize2 shown = FitInside(picture.Width(), picture.Height(), kBannerStripWidth, kWizardPageHeight);
  // Warns when the picture, fitted whole, covers less than half of the strip's area; 64-bit
  // products cannot overflow.
  if (std::int64_t{shown.Width} * shown.Height * 2 >= std::int64_t{kBannerStripWidth} * kWizardPageHeight)
    return {};
  const auto size = [](int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height);
  };
  return "is " + size(picture.Width(), picture.Height()) + ": the wizard shows it whole at " +
         size(shown.Width, shown.Height) + " in its strip of " + size(kBannerStripWidth, kWizardPageHeight) +
         ", which stays mostly black; a picture of " + size(kBannerStripWidth, kWizardPageHeight) +
         " fills it (" + size(2 * kBannerStripWidth, 2 * kWizardPageHeight) + " stays sharp at 200 %)";
}

std::string CheckTextId(std::int32_t id) {
  // A linear search: the id is accepted when any default string carries it.
  for (const TDefString &text : kDefStrings)
    if (text.Id == id)
      return {};
  return "text id " + std::to_string(id) + " is not a text of the installer";
}

} // namespace eapack
