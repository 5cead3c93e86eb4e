/*
 * Path, random-name, command-output and time helpers. Paths split only at '/', and on Windows also
 * at '\\', where a drive prefix also counts as absolute. FileTimeToIso splits a 100-nanosecond
 * tick count into seconds and days, then turns days into a date with CivilFromDays.
 */
#include "ToolPlatform.h"

#include <cstdio>
#include <random>

namespace eapack {

namespace {
bool IsSeparator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(std::int64_t days, std::int64_t &year, unsigned &month, unsigned &day) {
  // Moves the origin to 0000-03-01 so each year starts in March and the leap day comes last; eras
  // are 400 years of 146097 days. Example: days 0 gives era 4, doe 135080, yoe 369, doy 306, mp
  // 10, so 1970-01-01.
  days += 719468;
  // Floors rather than truncates, so days before the origin land in era -1.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March, so 10 and 11 are January and February, which belong to the following
  // civil year.
  month = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0);
}
} // namespace

bool IsAbsolutePath(const std::string &path) {
  if (!path.empty() && IsSeparator(path[0]))
    return true;
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':')
    return true;
#endif
  return false;
}

std::string JoinPath(const std::string &folder, const std::string &path) {
  // An absolute `path` ignores the folder; an empty or "." folder leaves `path` as given.
  if (IsAbsolutePath(path) || folder.empty() || folder == ".")
    return path;
  if (IsSeparator(folder.back()))
    return folder + path;
#ifdef _WIN32
  return folder + "\\" + path;
#else
  return folder + "/" + path;
#endif
}

std::string FolderOf(const std::string &path) {
  std::size_t end = path.size();
  while (end > 0 && !IsSeparator(path[end - 1]))
    --end;
  if (end == 0)
    return ".";
  // Keeps the root: "/x" gives "/", "a/b" gives "a", "b" gives ".".
  if (end == 1)
    return path.substr(0, 1);
  return path.substr(0, end - 1);
}

std::string FileNameOf(const std::string &path) {
  std::size_t start = path.size();
  while (start > 0 && !IsSeparator(path[start - 1]))
    --start;
  return path.substr(start);
}

std::string RandomSuffix() {
  static const char hex[] = "0123456789abcdef";
  const std::uint32_t value = std::random_device()();
  std::string out;
  // Eight hex digits, most significant first, from one 32-bit random value.
  for (int shift = 28; shift >= 0; shift -= 4)
    out += hex[(value >> shift) & 15];
  return out;
}

std::string ReadCommandOutput(std::FILE *pipe) {
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, n);
    // Reading goes on to the end of the pipe, but only the last kCommandOutputKept bytes are kept.
    if (output.size() > kCommandOutputKept)
      output.erase(0, output.size() - kCommandOutputKept);
  }
  return output;
}

std::string FileTimeToIso(std::uint64_t fileTime) {
  const auto ticks = static_cast<std::int64_t>(fileTime - static_cast<std::uint64_t>(kFileTimeUnixEpoch));
  std::int64_t seconds = ticks / 10000000;
  std::int64_t fraction = ticks % 10000000;
  // Division truncates toward zero, so this borrows a second to keep the fraction in [0, 10^7);
  // ticks -1 gives seconds -1, fraction 9999999.
  if (fraction < 0) {
    fraction += 10000000;
    --seconds;
  }
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(year), month,
                day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  std::string out = text;
  if (fraction != 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%07d", static_cast<int>(fraction));
    std::string f = digits;
    // Trailing zeros are trimmed: 5000000 ticks prints ".5".
    while (f.back() == '0')
      f.pop_back();
    out += f;
  }
  return out + "Z";
}

} // namespace eapack
