/*
 * Builds the message as the action, a full stop, then the system's text for the code, which is
 * kept.
 */
#include "platform/OsError.h"

#include "platform/Unicode.h"

namespace eapack {

EOSError::EOSError(const std::string &what, unsigned long code)
    : Exception(what + ". " + SystemErrorMessage(code)), Code_(code) {}

} // namespace eapack
