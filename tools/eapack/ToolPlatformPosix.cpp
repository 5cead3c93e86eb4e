// The tool's file-system operations on POSIX systems.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ToolPlatform.h"
#include "core/Exceptions.h"

namespace eapack {

namespace {
// Reads errno at the moment of the call, so it must run before any other call that could change
// errno.
std::string Reason() { return std::strerror(errno); }

std::uint64_t ToFileTime(const struct timespec &t) { return UnixToFileTime(t.tv_sec, t.tv_nsec); }

// Turns a FILETIME back into a Unix timespec with a nanosecond part in [0, 999999999], even for
// times before 1970. For example, epoch minus 5 ticks gives seconds 0 and rest -5, which becomes
// -1 seconds and 999999500 ns.
struct timespec ToTimespec(std::uint64_t fileTime) {
  const auto ticks = static_cast<std::int64_t>(fileTime) - kFileTimeUnixEpoch;
  std::int64_t seconds = ticks / 10000000;
  std::int64_t rest = ticks % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  struct timespec t {};
  t.tv_sec = static_cast<time_t>(seconds);
  t.tv_nsec = static_cast<long>(rest * 100);
  return t;
}
} // namespace

TFileInfo GetFileInfo(const std::string &path, bool followLinks) {
  TFileInfo info;
  struct statx st {};
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  // Any failure (missing path, no permission) returns the default info with Exists false.
  // STATX_BTIME asks for the birth time, but the file system may not supply it.
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
    return info;
  info.Exists = true;
  info.IsFile = S_ISREG(st.stx_mode);
  info.IsFolder = S_ISDIR(st.stx_mode);
  info.IsLink = S_ISLNK(st.stx_mode);
  info.Size = static_cast<std::int64_t>(st.stx_size);
  info.Modified = ToFileTime({static_cast<time_t>(st.stx_mtime.tv_sec), st.stx_mtime.tv_nsec});
  // The returned mask shows whether a birth time was actually filled in; without one, Created
  // repeats Modified, as the header promises.
  info.Created = (st.stx_mask & STATX_BTIME) != 0
                     ? ToFileTime({static_cast<time_t>(st.stx_btime.tv_sec), st.stx_btime.tv_nsec})
                     : info.Modified;
  return info;
}

void SetFileTimes(const std::string &path, std::uint64_t /*created: not settable here*/,
                  std::uint64_t modified) {
  // Index 0 is the access time and index 1 the modification time. Both take the modified value,
  // and the created value is dropped.
  const struct timespec times[2] = {ToTimespec(modified), ToTimespec(modified)};
  // AT_SYMLINK_NOFOLLOW sets the times of a link itself rather than of its target.
  if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw EStreamError("Cannot set the time of \"" + path + "\". " + Reason());
}

void CreateFolder(const std::string &path) {
  if (::mkdir(path.c_str(), 0755) == 0)
    return;
  const int error = errno;
  struct stat st {};
  // lstat does not follow links, so a symbolic link to a folder still counts as a failure.
  if (error == EEXIST && ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return;
  errno = error;
  throw EFCreateError("Cannot create folder \"" + path + "\". " + Reason());
}

bool DeleteOutputFile(const std::string &path) { return ::unlink(path.c_str()) == 0; }

void RenameReplacing(const std::string &from, const std::string &to) {
  if (std::rename(from.c_str(), to.c_str()) != 0)
    throw EFCreateError("Cannot rename \"" + from + "\" to \"" + to + "\". " + Reason());
}

TCommandResult RunShellCommand(const std::string &command) {
  TCommandResult result;
  // Flushes every stdio output stream, so text the tool has buffered is written out before the
  // command starts.
  std::fflush(nullptr);
  // Standard error joins standard output for all of the command, whatever it is made of.
  FILE *pipe = ::popen(("exec 2>&1 </dev/null\n" + command).c_str(), "r");
  if (!pipe) {
    result.Output = "the shell could not be started: " + Reason();
    return result;
  }
  result.Output = ReadCommandOutput(pipe);
  const int status = ::pclose(pipe);
  // A command that exits with 3 gives Status 3. A command killed by a signal, or a failed pclose,
  // gives -1.
  result.Status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

std::string ShellQuoted(const std::string &text) {
  std::string quoted = "'";
  for (const char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ExecutablePath() {
  char buffer[PATH_MAX + 1];
  // readlink does not add a terminating NUL, so n is used as the length. A result of 0 or -1 gives
  // an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace eapack
