// The persistent key-value store: bools, ints and texts by key, kept in "store.json" in
// the writable folder. Writes change the store at once and reach the file at the end of
// the frame (Stage::tick), all of a frame's changes in one atomic rewrite, so the file is
// never torn and a busy frame costs one rewrite. A missing key (or one of another type)
// reads as the default the reader passes. Keys holding anything else (reals, objects,
// lists, integers beyond int) are kept and written back as they were read.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <variant>

struct json_t;

namespace gv {

class KeyValueStore {
 public:
  using Value = std::variant<bool, int, std::string>;
  static constexpr const char* kFileName = "store.json";
  // Where an unreadable store is kept, beside the new one, replacing an older copy.
  static constexpr const char* kBadFileName = "store.json.bad";

  KeyValueStore() = default;
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;
  ~KeyValueStore();

  // The most a store file may hold; a larger one is not read.
  static constexpr size_t kMaxBytes = size_t{1} << 20;

  // Loads the file in `writableFolder`. A missing file gives an empty store; one whose text
  // is no store is moved to kBadFileName, with one log line naming both, and the store
  // starts empty. One that cannot be read at all (no permission, no regular file, larger
  // than kMaxBytes) is left as it is, with one log line: this run's values stay in memory
  // and nothing is written over it. A UTF-8 byte-order mark before the text is accepted.
  void open(const std::string& writableFolder);

  bool getBool(const std::string& key, bool fallback = false) const;
  int getInt(const std::string& key, int fallback = 0) const;
  std::string getString(const std::string& key, const std::string& fallback = "") const;
  void setBool(const std::string& key, bool value);
  void setInt(const std::string& key, int value);
  // A text that is not UTF-8 cannot be written to the file: refused with one log line.
  void setString(const std::string& key, const std::string& value);
  bool has(const std::string& key) const { return values_.count(key) != 0; }
  // Rewrites the file now, changed or not (the end of a run).
  void flush();
  // Rewrites the file when something changed since the last rewrite (the end of a frame).
  // After a failed rewrite the next tries wait 1 s, then twice as long each time, to 32 s.
  void flushChanges();
  // The end of a run: rewrites now (`always`, or when something changed), and says how many
  // rewrites failed after the first, which alone was logged when it happened.
  void finish(bool always);
  bool hasUnwrittenChanges() const { return changed_; }

  static std::string describe(const Value& value);

 private:
  void set(const std::string& key, Value value);
  void keepUnreadable(const std::string& why);

  std::map<std::string, Value> values_;
  json_t* kept_ = nullptr;  // the keys the store cannot hold, as read
  std::string path_;
  bool changed_ = false;
  bool leftAsFound_ = false;  // the file could not be read: never written over
  int failedWrites_ = 0;      // since the last rewrite that landed
  double retryAt_ = 0;        // stage time of the next try after a failure
};

}  // namespace gv
