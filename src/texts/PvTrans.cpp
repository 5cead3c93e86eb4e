/*
 * Stores translated texts and turns a text id into the string to show. GetRawText takes the
 * package translation through Find, which returns the first item with the id, and otherwise the
 * built-in default located by DefaultIndex's binary search over kDefStrings, which depends on that
 * table staying in ascending order of id. It then expands the "|" line breaks. GetText and the Fmt
 * variants substitute their arguments into that result and decode it from UTF-8. An id with
 * neither a translation nor a default gives an empty text.
 */
#include "texts/PvTrans.h"

#include <algorithm>

#include "core/Exceptions.h"
#include "core/Utf.h"
#include "texts/DefStrings.h"

namespace eapack {

namespace {
// Replaces every occurrence of `from` in one pass from left to right; inserted text is not searched.
std::string ReplaceAll(const std::string &text, const std::string &from, const std::string &to) {
  // An empty `from` would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty())
    return text;
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  // The search resumes in the source after each match: ReplaceAll("a|b|", "|", "<br>") gives
  // "a<br>b<br>", and a `to` that contains `from` is not expanded again.
  for (std::size_t hit; (hit = text.find(from, start)) != std::string::npos; start = hit + from.size()) {
    out.append(text, start, hit - start);
    out += to;
  }
  out.append(text, start, std::string::npos);
  return out;
}

} // namespace

TPvTransItem &TPvTrans::Items(std::int32_t index) {
  // The object is non-const here, so removing const from the result of the checked const overload
  // is allowed, and both share one bounds check.
  return const_cast<TPvTransItem &>(static_cast<const TPvTrans &>(*this).Items(index));
}

const TPvTransItem &TPvTrans::Items(std::int32_t index) const {
  if (index < 0 || index >= Count())
    throw Exception("Translation index out of bounds (" + std::to_string(index) + " of " +
                    std::to_string(Count()) + ")");
  return *Items_[static_cast<std::size_t>(index)];
}

// Each item has its own heap allocation, so the reference returned stays valid when the vector
// later grows.
TPvTransItem &TPvTrans::Add() { return *Items_.emplace_back(std::make_unique<TPvTransItem>()); }

const TPvTransItem *TPvTrans::Find(std::int32_t id) const {
  for (const auto &item : Items_)
    if (item->Id == id)
      return item.get();
  return nullptr;
}

std::int32_t TPvTrans::DefaultIndex(std::int32_t id) {
  const TDefString *end = kDefStrings + kDefStringCount;
  // Binary search over ids sorted ascending: 310 finds txtLogDone, while 311 lands on 401, fails
  // the equality test and gives -1.
  const TDefString *it = std::lower_bound(
      kDefStrings, end, id, [](const TDefString &entry, std::int32_t v) { return entry.Id < v; });
  return it != end && it->Id == id ? static_cast<std::int32_t>(it - kDefStrings) : -1;
}

std::string TPvTrans::GetRawText(std::int32_t id) const {
  const std::int32_t index = DefaultIndex(id);
  const bool defaultMarkup = index >= 0 && kDefStrings[index].Markup;
  std::string text;
  bool markup = false;
  if (const TPvTransItem *item = Find(id)) {
    text = item->Text;
    // Either flag makes the text mark-up, so a translated txtWelcomeBody gets "<br>" even though
    // its own Markup is false.
    markup = item->Markup || defaultMarkup;
  } else if (index >= 0) {
    text = kDefStrings[index].Text;
    markup = defaultMarkup;
  }
  // "A|B" becomes "A<br>B" for mark-up and "A\r\nB" otherwise.
  return ReplaceAll(text, "|", markup ? "<br>" : "\r\n");
}

std::u16string TPvTrans::GetText(std::int32_t id) const { return Utf8ToUtf16(GetRawText(id)); }

std::u16string TPvTrans::GetTextFmt(std::int32_t id, const std::string &a1) const {
  // Arguments are inserted after the line breaks are expanded, so a "|" inside a1 stays as it is.
  return Utf8ToUtf16(ReplaceAll(GetRawText(id), "%1", a1));
}

std::u16string TPvTrans::GetTextFmt2(std::int32_t id, const std::string &a1, const std::string &a2) const {
  // The "%2" pass runs over the text with a1 already inserted, so a "%2" inside a1 is replaced by
  // a2 too.
  return Utf8ToUtf16(ReplaceAll(ReplaceAll(GetRawText(id), "%1", a1), "%2", a2));
}

} // namespace eapack
