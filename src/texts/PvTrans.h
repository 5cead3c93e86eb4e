#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace eapack {

// One translated text.
struct TPvTransItem {
  // The text id it replaces; a translation read without an id matches no text.
  std::optional<std::int32_t> Id;
  // UTF-8, with the conventions of the defaults ("|" line breaks, "%1"/"%2", mark-up).
  std::string Text;
  // Neither the package nor the uninstall data stores this flag; a translation of an id whose
  // default is a mark-up text is treated as mark-up whatever the flag says.
  bool Markup = false;
  // The Windows language id it belongs to (see Languages.h); 0: the default language.
  std::uint16_t Language = 0;
};

// The translations of one data object and every text lookup. Items are kept in the order added;
// the first item with an id wins.
class TPvTrans {
public:
  TPvTrans() = default;
  TPvTrans(const TPvTrans &) = delete;
  TPvTrans &operator=(const TPvTrans &) = delete;
  TPvTrans(TPvTrans &&) = default;
  TPvTrans &operator=(TPvTrans &&) = default;
  ~TPvTrans() = default;

  void Clear() { Items_.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(Items_.size()); }
  // Raises Exception for an index outside 0 .. Count() - 1.
  TPvTransItem &Items(std::int32_t index);
  const TPvTransItem &Items(std::int32_t index) const;
  // Appends an empty item for the caller to fill. The reference stays valid until Clear.
  TPvTransItem &Add();
  const TPvTransItem *Find(std::int32_t id) const;

  // Index of the default entry with the id in kDefStrings, or -1.
  static std::int32_t DefaultIndex(std::int32_t id);

  // The text for the id, UTF-8, with "|" turned into "<br>" (mark-up texts) or CR LF.
  std::string GetRawText(std::int32_t id) const;
  std::u16string GetText(std::int32_t id) const;
  // Every "%1" replaced by a1 (and then every "%2" by a2) before decoding from UTF-8.
  std::u16string GetTextFmt(std::int32_t id, const std::string &a1) const;
  std::u16string GetTextFmt2(std::int32_t id, const std::string &a1, const std::string &a2) const;

private:
  std::vector<std::unique_ptr<TPvTransItem>> Items_;
};

} // namespace eapack
