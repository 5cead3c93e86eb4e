#include "Documents.h"

#include <vector>

#include "core/AnsiText.h"
#include "package/JpegPicture.h"
#include "texts/DefStrings.h"

namespace eapack {

std::string PrepareDocument(const std::string &bytes) {
  if (bytes.compare(0, 5, "{\\rtf") == 0)
    return bytes;
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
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

std::string CheckTextId(std::int32_t id) {
  for (const TDefString &text : kDefStrings)
    if (text.Id == id)
      return {};
  return "text id " + std::to_string(id) + " is not a text of the installer";
}

} // namespace eapack
