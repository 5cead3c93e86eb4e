#pragma once
#include <string>

#include "core/Exceptions.h"

namespace eapack {

// A failed system call: what was being done and on what, then the system's own text for the code.
class EOSError : public Exception {
public:
  EOSError(const std::string &what, unsigned long code);
  unsigned long Code() const { return Code_; }

private:
  unsigned long Code_;
};

class EFileError : public EOSError {
  using EOSError::EOSError;
};
class ERegistryError : public EOSError {
  using EOSError::EOSError;
};
class EProcessError : public EOSError {
  using EOSError::EOSError;
};

// `text` in double quotes, for messages that name a file, folder or key.
inline std::string Quoted(const std::string &text) { return "\"" + text + "\""; }

} // namespace eapack
