#pragma once
// The registry as this 32-bit program sees it (the 32-bit view on 64-bit Windows). Names and values
// are UTF-8.
#include <optional>
#include <string>

#include "platform/Handles.h"
#include "platform/OsError.h"

namespace eapack {

enum class TRegRoot { CurrentUser, LocalMachine };

// The text of a root for messages: "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
std::string RootName(TRegRoot root);

enum class TRegAccess { Read, Write, ReadWrite };

// An open key; closes it when it goes.
class TRegKey {
public:
  // The key if it exists (nothing when it does not); raises ERegistryError for other failures.
  static std::optional<TRegKey> Open(TRegRoot root, const std::string &path, TRegAccess access);
  // Opens the key, creating it and its missing parents. Raises ERegistryError.
  static TRegKey Create(TRegRoot root, const std::string &path, TRegAccess access);

  // A string value (REG_SZ or REG_EXPAND_SZ, returned as stored); nothing when the value does not
  // exist. Raises ERegistryError for a value of another type or a failed read.
  std::optional<std::string> ReadString(const std::string &name) const;
  // Writes a REG_SZ value. Raises ERegistryError.
  void WriteString(const std::string &name, const std::string &value);
  // False when the value did not exist; raises for other failures.
  bool DeleteValue(const std::string &name);

  const std::string &Path() const { return Path_; }
  HKEY__ *RawKey() const { return Key_.Raw(); }

private:
  TRegKey(HKEY__ *key, std::string path) : Key_(key), Path_(std::move(path)) {}
  TRegKeyHandle Key_;
  std::string Path_; // root and path, for messages
};

// Deletes the key with every subkey and value. False when it did not exist; raises ERegistryError
// for other failures.
bool DeleteKeyTree(TRegRoot root, const std::string &path);

} // namespace eapack
