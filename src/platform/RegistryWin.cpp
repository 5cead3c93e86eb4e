/*
 * Wraps the registry calls in the 32-bit view, converting names and values between UTF-8 and
 * UTF-16 and turning failure codes into ERegistryError whose messages name the root and path. Only
 * the not-found codes become nothing or false; every other failure raises. DeleteKeyTree clears
 * the key through its own handle, closes it, then removes the key from its root.
 */
#include <vector>

#include "platform/Handles.h"
#include "platform/Registry.h"
#include "platform/Unicode.h"
#include "platform/Win.h"

namespace eapack {

namespace {

HKEY RootKey(TRegRoot root) { return root == TRegRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

REGSAM Sam(TRegAccess access) {
  const REGSAM sam = access == TRegAccess::Read    ? KEY_READ
                     : access == TRegAccess::Write ? KEY_WRITE
                                                   : KEY_READ | KEY_WRITE;
  // The view flag goes into every access mask, so a key opened through Open or Create is always in
  // the 32-bit view.
  return sam | KEY_WOW64_32KEY;
}

std::string FullName(TRegRoot root, const std::string &path) { return RootName(root) + "\\" + path; }

} // namespace

std::string RootName(TRegRoot root) {
  return root == TRegRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::optional<TRegKey> TRegKey::Open(TRegRoot root, const std::string &path, TRegAccess access) {
  HKEY key = nullptr;
  const LSTATUS status = RegOpenKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, Sam(access), &key);
  // Both not-found codes count as an absent key; any other failure, such as denied access, raises.
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
    return std::nullopt;
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Cannot open registry key " + Quoted(FullName(root, path)),
                         static_cast<unsigned long>(status));
  return TRegKey(key, FullName(root, path));
}

TRegKey TRegKey::Create(TRegRoot root, const std::string &path, TRegAccess access) {
  HKEY key = nullptr;
  const LSTATUS status = RegCreateKeyExW(RootKey(root), Utf8ToWide(path).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, Sam(access), nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Cannot create registry key " + Quoted(FullName(root, path)),
                         static_cast<unsigned long>(status));
  return TRegKey(key, FullName(root, path));
}

std::optional<std::string> TRegKey::ReadString(const std::string &name) const {
  const std::wstring wideName = Utf8ToWide(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    DWORD type = 0;
    // RegQueryValueExW takes and returns the size in bytes, not characters.
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LSTATUS status = RegQueryValueExW(Key_.Raw(), wideName.c_str(), nullptr, &type,
                                            reinterpret_cast<BYTE *>(buffer.data()), &bytes);
    if (status == ERROR_FILE_NOT_FOUND)
      return std::nullopt;
    if (status == ERROR_MORE_DATA) {
      // On ERROR_MORE_DATA, bytes holds the size needed. The buffer grows to that many characters
      // plus two, leaving room for a zero when the stored data has none: 1001 bytes gives 500 + 2
      // = 502 characters. The loop then asks again and grows once more if the value grew in
      // between.
      buffer.resize(bytes / sizeof(wchar_t) + 2);
      continue;
    }
    if (status != ERROR_SUCCESS)
      throw ERegistryError("Cannot read registry value " + Quoted(name) + " of " + Quoted(Path_),
                           static_cast<unsigned long>(status));
    // The type is checked only after a successful read; REG_EXPAND_SZ text comes back unexpanded.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
      throw ERegistryError("Registry value " + Quoted(name) + " of " + Quoted(Path_) + " is not a string",
                           ERROR_INVALID_DATA);
    // The stored text may or may not carry its terminating zero; it ends at the first one.
    std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
    // Stored as "abc" with its zero, bytes is 8 and the text is cut back to 3 characters; stored
    // without the zero, bytes is 6 and the text stays as it is.
    if (const auto zero = text.find(L'\0'); zero != std::wstring::npos)
      text.resize(zero);
    return WideToUtf8(text);
  }
}

void TRegKey::WriteString(const std::string &name, const std::string &value) {
  const std::wstring wide = Utf8ToWide(value);
  const LSTATUS status = RegSetValueExW(Key_.Raw(), Utf8ToWide(name).c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE *>(wide.c_str()),
                                        static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Cannot write registry value " + Quoted(name) + " of " + Quoted(Path_),
                         static_cast<unsigned long>(status));
}

bool TRegKey::DeleteValue(const std::string &name) {
  const LSTATUS status = RegDeleteValueW(Key_.Raw(), Utf8ToWide(name).c_str());
  // Only a missing value maps to false; a missing key cannot occur here because the key is already
  // open.
  if (status == ERROR_FILE_NOT_FOUND)
    return false;
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Cannot delete registry value " + Quoted(name) + " of " + Quoted(Path_),
                         static_cast<unsigned long>(status));
  return true;
}

// A path made only of backslashes, such as "\\", is refused as well, since it too names the root;
// the check runs before any registry call.
bool DeleteKeyTree(TRegRoot root, const std::string &path) {
  // An empty path would name the root itself.
  if (path.find_first_not_of('\\') == std::string::npos)
    throw ERegistryError("Refusing to delete the registry root " + RootName(root), ERROR_INVALID_PARAMETER);
  const std::wstring widePath = Utf8ToWide(path);
  TRegKeyHandle key;
  // These rights are what RegDeleteTreeW needs to enumerate and remove subkeys and values, and
  // they include DELETE.
  LSTATUS status = RegOpenKeyExW(
      RootKey(root), widePath.c_str(), 0,
      DELETE | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_32KEY, key.Receive());
  if (status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND)
    return false;
  if (status == ERROR_SUCCESS)
    status = RegDeleteTreeW(key.Raw(), nullptr);
  // Our handle on the key is closed before the key itself is deleted from its root.
  key.Reset();
  if (status == ERROR_SUCCESS)
    status = RegDeleteKeyExW(RootKey(root), widePath.c_str(), KEY_WOW64_32KEY, 0);
  // A failed open (other than not-found), a failed clear or a failed final delete all end here
  // with their own status.
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Cannot delete registry key " + Quoted(FullName(root, path)),
                         static_cast<unsigned long>(status));
  return true;
}

} // namespace eapack
