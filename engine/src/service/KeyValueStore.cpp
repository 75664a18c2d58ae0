#include "gv/service/KeyValueStore.h"

#include <jansson.h>

#include <climits>

#include "gv/host/Trace.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace gv {

void KeyValueStore::open(const std::string& writableFolder) {
  values_.clear();
  path_ = writableFolder + kFileName;
  json_error_t error;
  json_t* root = json_load_file(path_.c_str(), 0, &error);
  if (root == nullptr) {
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
      std::fclose(f);
      log("store", "cannot read %s: line %d: %s; starting empty", path_.c_str(), error.line,
          error.text);
    }
    return;
  }
  if (!json_is_object(root)) {
    log("store", "cannot read %s: not an object of keys; starting empty", path_.c_str());
    json_decref(root);
    return;
  }
  const char* key;
  json_t* value;
  json_object_foreach(root, key, value) {
    if (json_is_boolean(value)) {
      values_[key] = bool(json_is_true(value));
    } else if (json_is_integer(value)) {
      // An edited file may hold more than an int; such a key reads as missing, not wrapped.
      const json_int_t number = json_integer_value(value);
      if (number >= INT_MIN && number <= INT_MAX) values_[key] = int(number);
    } else if (json_is_string(value)) {
      values_[key] = std::string(json_string_value(value));
    }
  }
  json_decref(root);
}

bool KeyValueStore::getBool(const std::string& key, bool fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<bool>(it->second)
             ? std::get<bool>(it->second)
             : fallback;
}

int KeyValueStore::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<int>(it->second) ? std::get<int>(it->second)
                                                                        : fallback;
}

std::string KeyValueStore::getString(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it != values_.end() && std::holds_alternative<std::string>(it->second)
             ? std::get<std::string>(it->second)
             : fallback;
}

void KeyValueStore::setBool(const std::string& key, bool value) { set(key, value); }
void KeyValueStore::setInt(const std::string& key, int value) { set(key, value); }
void KeyValueStore::setString(const std::string& key, const std::string& value) { set(key, value); }

std::string KeyValueStore::describe(const Value& value) {
  if (std::holds_alternative<bool>(value)) return std::get<bool>(value) ? "true" : "false";
  if (std::holds_alternative<int>(value)) return std::to_string(std::get<int>(value));
  return std::get<std::string>(value);
}

void KeyValueStore::set(const std::string& key, Value value) {
  Stage::get().trace().record("store", key, describe(value));
  values_[key] = std::move(value);
  flush();
}

void KeyValueStore::flush() const {
  if (path_.empty()) return;
  json_t* root = json_object();
  for (const auto& [key, value] : values_) {
    json_t* item = std::holds_alternative<bool>(value) ? json_boolean(std::get<bool>(value))
                   : std::holds_alternative<int>(value)
                       ? json_integer(std::get<int>(value))
                       : json_string(std::get<std::string>(value).c_str());
    json_object_set_new(root, key.c_str(), item);
  }
  char* text = json_dumps(root, JSON_INDENT(1) | JSON_SORT_KEYS);
  json_decref(root);
  if (text == nullptr) return;
  FileUtils::writeFileAtomically(path_, std::string(text) + "\n");
  free(text);
}

}  // namespace gv
