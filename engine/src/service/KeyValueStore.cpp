/*
 * Keeps bool, int and string settings in memory and mirrors them in one JSON file. Opening sorts
 * the file's entries in two: those the getters can serve go to values_, the rest stay as JSON in
 * kept_, and a flush writes both back together. Setters just mark the store changed; flushChanges
 * does the writing, spacing its tries out after a failure, and finish makes a last try at the end
 * of a run. A file that exists but cannot be read is never written over, while one that is not
 * valid JSON is moved aside.
 */
#include "gv/service/KeyValueStore.h"

#include <fcntl.h>
#include <jansson.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "gv/host/Trace.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/value/Utf8.h"
#include "service/WritableSync.h"

namespace gv {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Retries of a rewrite that failed wait this long, doubling up to the longest.
constexpr double kFirstRetrySeconds = 1;
constexpr double kLongestRetrySeconds = 32;

// Without a stage the time stands at 0, so a pending retry in flushChanges waits until there is
// one; finish does not look at the time.
double now() { return Stage::exists() ? Stage::get().getTime() : 0; }

// Missing lets the store start empty and create the file later; Refused blocks writing for the
// whole run.
enum class Read { Missing, Read, Refused };

// The store's bytes, read only from a regular file and only up to the bound: a FIFO would
// block the start for ever, and a link to a device could grow without end.
Read readStore(const std::string& path, std::string& text, std::string& why) {
  // O_NONBLOCK lets the open of a FIFO return at once, so that the check below can refuse it. That
  // check asks the descriptor, not the path, so it judges the very file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Read::Missing;
    why = std::strerror(errno);
    return Read::Refused;
  }
  struct stat status;
  Read outcome = Read::Read;
  if (::fstat(fd, &status) != 0) {
    why = std::strerror(errno);
    outcome = Read::Refused;
  } else if (!S_ISREG(status.st_mode)) {
    why = "it is not a regular file";
    outcome = Read::Refused;
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        why = std::strerror(errno);
        outcome = Read::Refused;
        break;
      }
      if (n == 0) break;
      text.append(buffer, size_t(n));
      // Checked after each piece, so the text passes the bound by at most one buffer; a file of
      // exactly kMaxBytes is accepted.
      if (text.size() > KeyValueStore::kMaxBytes) {
        why = "it is larger than " + std::to_string(KeyValueStore::kMaxBytes) + " bytes";
        outcome = Read::Refused;
        break;
      }
    }
  }
  ::close(fd);
  return outcome;
}

}  // namespace

// Writes nothing: pending changes need a finish or flush before this.
KeyValueStore::~KeyValueStore() {
  if (kept_ != nullptr) json_decref(kept_);
}

void KeyValueStore::open(const std::string& writableFolder) {
  // Everything is reset, so a store can be opened again on another folder; changes not yet flushed
  // to the earlier one are dropped.
  values_.clear();
  if (kept_ != nullptr) json_decref(kept_);
  kept_ = json_object();
  changed_ = false;
  leftAsFound_ = false;
  failedWrites_ = 0;
  retryAt_ = 0;
  // The name is joined as it is, so the folder must end in '/'.
  path_ = writableFolder + kFileName;
  std::string text, why;
  const Read read = readStore(path_, text, why);
  if (read == Read::Missing) return;
  if (read == Read::Refused) {
    // Its keys may all be there once it can be read again: nothing is written over it.
    leftAsFound_ = true;
    log("store", "cannot read %s: %s; leaving it as it is, and this run's settings stay in memory",
        path_.c_str(), why.c_str());
    return;
  }
  std::string_view body = text;
  // The JSON parser does not accept a byte order mark, which some editors put in front.
  if (body.starts_with(kByteOrderMark)) body.remove_prefix(kByteOrderMark.size());
  json_error_t error;
  // A key given twice makes the file unreadable rather than letting one value win silently. NULs
  // inside strings are accepted.
  json_t* root =
      json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &error);
  if (root == nullptr) {
    char reason[256];
    std::snprintf(reason, sizeof reason, "line %d: %s", error.line, error.text);
    keepUnreadable(reason);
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
  // Swapping just the file name keeps both in one folder, where a rename needs no copying. It
  // replaces a bad file kept earlier.
  const std::string bad = path_.substr(0, path_.size() - std::strlen(kFileName)) + kBadFileName;
  if (std::rename(path_.c_str(), bad.c_str()) == 0) {
    log("store", "cannot read %s: %s; kept it as %s and starting empty", path_.c_str(), why.c_str(),
        bad.c_str());
  } else {
    log("store", "cannot read %s: %s; cannot keep it as %s (%s); starting empty", path_.c_str(),
        why.c_str(), bad.c_str(), std::strerror(errno));
  }
}

// Types are not converted: a key holding the int 1 gives the fallback here, not true. The other
// getters work the same way.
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
void KeyValueStore::setString(const std::string& key, const std::string& value) {
  // The file holds JSON, which cannot hold such a text: it would be left out unsaid.
  if (!isUtf8(value)) {
    log("store", "cannot keep %s: its text is not UTF-8; it stays as it was", key.c_str());
    return;
  }
  set(key, value);
}

std::string KeyValueStore::describe(const Value& value) {
  if (std::holds_alternative<bool>(value)) return std::get<bool>(value) ? "true" : "false";
  if (std::holds_alternative<int>(value)) return std::to_string(std::get<int>(value));
  return std::get<std::string>(value);
}

void KeyValueStore::set(const std::string& key, Value value) {
  Stage::get().trace().record("store", key, describe(value));
  // The new value takes the place of any JSON held back under this key, so a key is not kept in
  // both places.
  if (kept_ != nullptr) json_object_del(kept_, key.c_str());
  values_[key] = std::move(value);
  changed_ = true;
}

void KeyValueStore::flushChanges() {
  // After a failure the changes wait for retryAt_, so frequent calls do not hammer a full disk.
  if (changed_ && (failedWrites_ == 0 || now() >= retryAt_)) flush();
}

void KeyValueStore::finish(bool always) {
  // Goes straight to flush, without waiting for a retry that is due later.
  if (always || changed_) flush();
  // A single failure was already logged by flush; a summary is worth a line from the second on.
  if (failedWrites_ > 1) {
    log("files", "cannot write %s: %d tries failed in all, the first as said; %s", path_.c_str(),
        failedWrites_, changed_ ? "the last changes are not in it" : "it was written in the end");
  }
  failedWrites_ = 0;
}

void KeyValueStore::flush() {
  if (path_.empty() || leftAsFound_) return;
  // The values are added to a copy, so kept_ goes on holding just what the getters cannot serve.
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
    // The object takes over the reference to item, so it is not released here.
    json_object_set_new(root, key.c_str(), item);
  }
  // Sorted keys give the same text for the same content. Seventeen digits are enough to bring back
  // any double unchanged, which matters for real numbers held in kept_.
  char* text = json_dumps(root, JSON_INDENT(1) | JSON_SORT_KEYS | JSON_REAL_PRECISION(17));
  json_decref(root);
  if (text == nullptr) {
    log("store", "cannot write %s: out of memory", path_.c_str());
    return;
  }
  // The write goes to a temporary file that is then renamed, so a failure leaves the previous
  // store whole.
  const std::optional<std::string> error = AtomicFile::writeWhole(path_, std::string(text) + "\n");
  free(text);
  if (!error) {
    if (failedWrites_ > 0) {
      log("files", "wrote %s again after %d failed tries", path_.c_str(), failedWrites_);
    }
    changed_ = false;
    failedWrites_ = 0;
    persistWritableFolder();
    return;
  }
  // A failed rewrite stays pending and is tried again later, less and less often; only the
  // first failure is logged, the rest are counted for the end of the run.
  changed_ = true;
  if (++failedWrites_ == 1) log("files", "cannot write %s: %s", path_.c_str(), error->c_str());
  double wait = kFirstRetrySeconds;
  // The waits run 1, 2, 4, 8, 16, 32 and then stay at 32: the third failure doubles twice and
  // gives 4. The loop stops at the longest wait, so a high count costs nothing.
  for (int i = 1; i < failedWrites_ && wait < kLongestRetrySeconds; ++i) wait *= 2;
  // The min matters if the longest wait is not a doubling of the first: with 30, the loop would
  // end at 32.
  retryAt_ = now() + std::min(wait, kLongestRetrySeconds);
}

}  // namespace gv
