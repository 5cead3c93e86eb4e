#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace eapack {

// Writes JSON text with two-space indentation. Strings are taken as UTF-8; invalid sequences are
// written as U+FFFD so that the output is always valid JSON.
class TJsonWriter {
public:
  void BeginObject() { Open('{'); }
  void EndObject() { Close('}'); }
  void BeginArray() { Open('['); }
  void EndArray() { Close(']'); }
  void Key(const std::string &name);
  void String(const std::string &value);
  void Integer(std::int64_t value);
  void Bool(bool value);
  void Null();

  // Shorthands for a key and its value.
  void Field(const std::string &name, const std::string &value) { Key(name), String(value); }
  void Field(const std::string &name, const char *value) { Key(name), String(value); }
  void Field(const std::string &name, std::int64_t value) { Key(name), Integer(value); }
  void Field(const std::string &name, std::int32_t value) { Key(name), Integer(value); }
  void Field(const std::string &name, bool value) { Key(name), Bool(value); }

  const std::string &Text() const { return Text_; }

private:
  void Open(char bracket);
  void Close(char bracket);
  void BeforeValue();
  void NewLine();

  std::string Text_;
  std::vector<bool> First_; // per open level: nothing written in it yet
  bool AfterKey_ = false;
};

std::string JsonQuote(const std::string &utf8);

} // namespace eapack
