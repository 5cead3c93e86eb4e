#pragma once
// The /LOG file: one UTF-8 line per progress message, CR LF ended.
#include <string>

#include "platform/Files.h"

namespace eapack {

class TRunLog {
public:
  // Creates the file new. An existing regular file is replaced; a folder, a link or any other
  // reparse point at the path is refused (EFileError), never followed.
  explicit TRunLog(const std::string &path);
  void Line(const std::string &utf8);

private:
  TWinFile File_;
};

} // namespace eapack
