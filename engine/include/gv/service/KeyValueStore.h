// The persistent key-value store: bools, ints and texts by key, kept in "store.json" in
// the writable folder. Every write replaces the file atomically, so the file is never torn
// and nothing is left to flush at exit. A missing key (or one of another type) reads as
// the default the reader passes.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace gv {

class KeyValueStore {
 public:
  using Value = std::variant<bool, int, std::string>;
  static constexpr const char* kFileName = "store.json";

  // Loads the file in `writableFolder`; a missing or unreadable file gives an empty store
  // (one log line when it exists but cannot be read).
  void open(const std::string& writableFolder);

  bool getBool(const std::string& key, bool fallback = false) const;
  int getInt(const std::string& key, int fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  void setString(const std::string& key, const std::string& value);
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  void flush() const;

  static std::string describe(const Value& value);

 private:
  void set(const std::string& key, Value value);

  std::map<std::string, Value> values_;
  std::string path_;
};

}  // namespace gv
