// Feeds arbitrary bytes to the store as its file: load, write, reload. A file the store can
// read must come back with the same keys and values (its own and those it only keeps); one
// it cannot read must be kept, byte for byte, as store.json.bad, with one log line.
#include <jansson.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "TempFolder.h"
#include "gv/host/Trace.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace {

namespace fs = std::filesystem;

int logLines = 0;

// The process's own folder, removed when the process ends.
const std::string& folder() {
  static const gv::test::TempFolder made("gv-fuzz-store");
  static const std::string path = made.string() + "/";
  return path;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The file as the store reads it: a byte-order mark is allowed before the text.
json_t* parse(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  json_error_t error;
  json_t* root =
      json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &error);
  if (root != nullptr && !json_is_object(root)) {
    json_decref(root);
    return nullptr;
  }
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    gv::setLogEcho(false);
    gv::setLogSink([](const std::string&, const std::string&) { ++logLines; });
    gv::Stage::get();
    return true;
  }();
  (void)ready;
  gv::Stage::get().trace().clear();  // store writes are traced; keep memory flat
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string file = folder() + gv::KeyValueStore::kFileName;
  const std::string bad = folder() + gv::KeyValueStore::kBadFileName;
  fs::remove(bad);
  std::ofstream(file, std::ios::binary) << input;

  json_t* expected = parse(input);
  logLines = 0;
  gv::KeyValueStore store;
  store.open(folder());
  if (expected == nullptr) {
    if (logLines != 1 || readFile(bad) != input || fs::exists(file)) __builtin_trap();
    expected = json_object();
  } else if (logLines != 0) {
    __builtin_trap();
  }
  // A key the game writes replaces whatever the file held under it.
  store.setInt("fuzzWritten", 7);
  json_object_set_new(expected, "fuzzWritten", json_integer(7));
  store.flushChanges();
  if (store.hasUnwrittenChanges()) __builtin_trap();

  json_t* written = parse(readFile(file));
  if (written == nullptr || !json_equal(written, expected)) __builtin_trap();
  const int linesBefore = logLines;
  gv::KeyValueStore reopened;
  reopened.open(folder());
  if (logLines != linesBefore) __builtin_trap();
  if (reopened.getInt("fuzzWritten") != 7) __builtin_trap();
  const char* key;
  json_t* value;
  json_object_foreach(written, key, value) {
    if (json_is_boolean(value) &&
        reopened.getBool(key, !json_is_true(value)) != json_is_true(value))
      __builtin_trap();
    if (json_is_string(value) &&
        reopened.getString(key) != std::string(json_string_value(value), json_string_length(value)))
      __builtin_trap();
  }
  // Written again, the file does not change.
  const std::string once = readFile(file);
  reopened.flush();
  if (readFile(file) != once) __builtin_trap();
  json_decref(written);
  json_decref(expected);
  return 0;
}
