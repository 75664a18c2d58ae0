#include "gv/service/KeyValueStore.h"

#include <jansson.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "gv/host/Trace.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "service/WritableSync.h"

namespace gv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the file exists at all, with its bytes when it can be read.
bool readWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  text = bytes.str();
  return true;
}

}  // namespace

KeyValueStore::~KeyValueStore() {
  if (kept_ != nullptr) json_decref(kept_);
}

void KeyValueStore::open(const std::string& writableFolder) {
  values_.clear();
  if (kept_ != nullptr) json_decref(kept_);
  kept_ = json_object();
  changed_ = false;
  path_ = writableFolder + kFileName;
  std::string text;
  if (!readWhole(path_, text)) return;
  std::string_view body = text;
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  json_error_t error;
  json_t* root =
      json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &error);
  if (root == nullptr) {
    char why[256];
    std::snprintf(why, sizeof why, "line %d: %s", error.line, error.text);
    keepUnreadable(why);
    return;
  }
  if (!json_is_object(root)) {
    json_decref(root);
    keepUnreadable("not an object of keys");
    return;
  }
  const char* key;
  size_t keyLength;
  json_t* value;
  json_object_keylen_foreach(root, key, keyLength, value) {
    if (std::strlen(key) != keyLength) {
      // A key holding a NUL is no key the game can name; keep it whole.
      json_object_setn(kept_, key, keyLength, value);
    } else if (json_is_boolean(value)) {
      values_[key] = bool(json_is_true(value));
    } else if (json_is_integer(value) && json_integer_value(value) >= INT_MIN &&
               json_integer_value(value) <= INT_MAX) {
      values_[key] = int(json_integer_value(value));
    } else if (json_is_string(value)) {
      values_[key] = std::string(json_string_value(value), json_string_length(value));
    } else {
      // Not ours to judge: an edited file or a newer build may hold it.
      json_object_set(kept_, key, value);
    }
  }
  json_decref(root);
}

void KeyValueStore::keepUnreadable(const std::string& why) {
  const std::string bad = path_.substr(0, path_.size() - std::strlen(kFileName)) + kBadFileName;
  if (std::rename(path_.c_str(), bad.c_str()) == 0) {
    log("store", "cannot read %s: %s; kept it as %s and starting empty", path_.c_str(), why.c_str(),
        bad.c_str());
  } else {
    log("store", "cannot read %s: %s; cannot keep it as %s (%s); starting empty", path_.c_str(),
        why.c_str(), bad.c_str(), std::strerror(errno));
  }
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
  if (kept_ != nullptr) json_object_del(kept_, key.c_str());
  values_[key] = std::move(value);
  changed_ = true;
}

void KeyValueStore::flushChanges() {
  if (changed_) flush();
}

void KeyValueStore::flush() {
  if (path_.empty()) return;
  json_t* root = kept_ != nullptr ? json_deep_copy(kept_) : json_object();
  for (const auto& [key, value] : values_) {
    json_t* item = nullptr;
    if (std::holds_alternative<bool>(value)) {
      item = json_boolean(std::get<bool>(value));
    } else if (std::holds_alternative<int>(value)) {
      item = json_integer(std::get<int>(value));
    } else {
      const std::string& text = std::get<std::string>(value);
      item = json_stringn(text.data(), text.size());
    }
    json_object_set_new(root, key.c_str(), item);
  }
  char* text = json_dumps(root, JSON_INDENT(1) | JSON_SORT_KEYS | JSON_REAL_PRECISION(17));
  json_decref(root);
  if (text == nullptr) {
    log("store", "cannot write %s: out of memory", path_.c_str());
    return;
  }
  // A failed rewrite stays pending: the next frame tries again.
  changed_ = !FileUtils::writeFileAtomically(path_, std::string(text) + "\n");
  if (!changed_) persistWritableFolder();
  free(text);
}

}  // namespace gv
