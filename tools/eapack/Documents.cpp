#include "Documents.h"

#include <vector>

#include "AnsiText.h"
#include "package/JpegPicture.h"
#include "texts/DefStrings.h"

namespace eapack {

std::optional<std::string> PrepareDocument(const std::string &bytes, std::string *problem) {
  if (bytes.compare(0, 5, "{\\rtf") == 0)
    return bytes;
  std::string text = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? bytes.substr(3) : bytes;
  if (!IsValidUtf8(text))
    return text;
  std::string bad;
  if (auto ansi = Utf8ToAnsi(text, &bad))
    return ansi;
  if (problem)
    *problem =
        "holds " + bad + ", which the installer cannot show (its texts use the Windows-1252 code page)";
  return std::nullopt;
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
