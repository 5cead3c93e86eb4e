/*
 * Builds indented JSON by appending to one string. Each call that writes a value goes through
 * BeforeValue, which uses the First_ stack to put a comma and a newline before every value except
 * the first of its level. AfterKey_ keeps a value on its key's line. Open pushes a level and Close
 * pops it, so calls must be balanced; closing the outermost level adds the final newline.
 */
#include "Json.h"

#include "core/AnsiText.h"

namespace eapack {

std::string JsonQuote(const std::string &utf8) {
  static const char hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (char c : SanitizeUtf8(utf8)) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
    case '"':
      out += "\\\"";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\n':
      out += "\\n";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\t':
      out += "\\t";
      break;
    default:
      if (b < 0x20 || b == 0x7F) {
        out += "\\u00";
        out += hex[b >> 4];
        out += hex[b & 15];
      } else {
        out += c;
      }
    }
  }
  return out + "\"";
}

void TJsonWriter::NewLine() {
  Text_ += '\n';
  Text_.append(First_.size() * 2, ' ');
}

void TJsonWriter::BeforeValue() {
  if (AfterKey_) {
    AfterKey_ = false;
    return;
  }
  if (!First_.empty()) {
    if (!First_.back())
      Text_ += ',';
    First_.back() = false;
    NewLine();
  }
}

void TJsonWriter::Open(char bracket) {
  BeforeValue();
  Text_ += bracket;
  First_.push_back(true);
}

void TJsonWriter::Close(char bracket) {
  // An empty container closes as {} on the same line. The level is popped before NewLine, so the
  // closing bracket gets the parent's indentation.
  const bool empty = First_.back();
  First_.pop_back();
  if (!empty)
    NewLine();
  Text_ += bracket;
  if (First_.empty())
    Text_ += '\n';
}

void TJsonWriter::Key(const std::string &name) {
  BeforeValue();
  Text_ += JsonQuote(name) + ": ";
  AfterKey_ = true;
}

void TJsonWriter::String(const std::string &value) {
  BeforeValue();
  Text_ += JsonQuote(value);
}

void TJsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  Text_ += std::to_string(value);
}

void TJsonWriter::Null() {
  BeforeValue();
  Text_ += "null";
}

void TJsonWriter::Bool(bool value) {
  BeforeValue();
  Text_ += value ? "true" : "false";
}

} // namespace eapack
