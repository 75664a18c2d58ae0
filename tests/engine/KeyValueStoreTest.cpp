/*
 * Runs KeyValueStore inside a HeadlessHost on a folder that outlives the host, so that one test
 * can play out a restart. A set changes the value in memory at once; the JSON file follows at the
 * end of the frame or when the host ends. The tests look at the file through a restart, a second
 * store on the same folder or the raw bytes, and take log lines from the host's trace. Forked
 * children act as a second player, a user without rights or a crash. A store reference is good
 * only until the next start, which replaces its host.
 */
#include <jansson.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "SceneFixture.h"
#include "TempFolder.h"
#include "gv/service/AtomicFile.h"
#include "gv/service/FileUtils.h"
#include "gv/service/KeyValueStore.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary files writes leave behind (or are in the middle of).
int temporaries(const std::string& folder) {
  // The prefix has no dash, so it counts both a bare store.json.tmp and the names with a further
  // ending.
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder))
    count += entry.path().filename().string().starts_with("store.json.tmp");
  return count;
}

// A writable folder that outlives the hosts a test starts in it, as the device's does.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  // Ending the host can still write pending changes, so it happens while the folder is there.
  void TearDown() override { host.reset(); }
  // Starts (or restarts) the host on the same writable folder.
  KeyValueStore& start() {
    // The old host must be gone before the new one is built: assigning over it would build the
    // second while the first still holds the folder, and the second would then take a fresh
    // folder. Its end also writes the pending changes that the new host is to read.
    host.reset();
    HostOptions options;
    options.writableFolder = folder;
    host = std::make_unique<HeadlessHost>(options);
    return store();
  }
  KeyValueStore& store() { return host->stage().store(); }
  std::string storePath() const { return folder + KeyValueStore::kFileName; }

  const TempFolder writable{"gv-store"};
  // The closing slash lets file names be appended directly. The path is built from writable, which
  // must stay declared above it.
  const std::string folder = writable.string() + "/";
  std::unique_ptr<HeadlessHost> host;
};

TEST_F(KeyValueStoreTest, TypesAndDefaults) {
  KeyValueStore& s = start();
  s.setBool("soundState", false);
  s.setInt("level", 7);
  s.setString("adUrl", "http://example.invalid/a.png");
  s.setInt("negative", -3);

  enum class Reader { Bool, Int, String };
  struct Case {
    const char* name;
    const char* key;
    Reader reader;
    std::string fallback;  // parsed for the reader's type
    std::string expected;
  };
  // A value of another type counts as missing and is not converted: soundState holds false, and
  // read as an int it gives the fallback 5, not 0.
  const Case cases[] = {
      {"a stored bool", "soundState", Reader::Bool, "true", "false"},
      {"a stored int", "level", Reader::Int, "0", "7"},
      {"a negative int", "negative", Reader::Int, "0", "-3"},
      {"a stored text", "adUrl", Reader::String, "", "http://example.invalid/a.png"},
      {"a missing bool reads the default", "nothing", Reader::Bool, "true", "true"},
      {"a missing int reads the default", "nothing", Reader::Int, "42", "42"},
      {"a missing text reads the default", "nothing", Reader::String, "none", "none"},
      {"an int read as a bool reads the default", "level", Reader::Bool, "true", "true"},
      {"a bool read as an int reads the default", "soundState", Reader::Int, "5", "5"},
      {"a text read as an int reads the default", "adUrl", Reader::Int, "9", "9"},
      {"an int read as a text reads the default", "level", Reader::String, "x", "x"},
  };
  // The first pass reads what was just set, the second what came back from the file, since the
  // start at the end of a pass ends one host and loads the next.
  for (int restart = 0; restart < 2; ++restart) {
    SCOPED_TRACE(restart ? "after a restart" : "in the same run");
    KeyValueStore& reading = store();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      std::string value;
      switch (c.reader) {
        case Reader::Bool:
          value = reading.getBool(c.key, c.fallback == "true") ? "true" : "false";
          break;
        case Reader::Int:
          value = std::to_string(reading.getInt(c.key, std::stoi(c.fallback)));
          break;
        case Reader::String:
          value = reading.getString(c.key, c.fallback);
          break;
      }
      EXPECT_EQ(value, c.expected);
    }
    start();
  }
}

TEST_F(KeyValueStoreTest, AWriteOfAnotherTypeReplacesTheValue) {
  KeyValueStore& s = start();
  s.setInt("key", 3);
  s.setString("key", "three");
  start();
  EXPECT_EQ(store().getString("key"), "three");
  EXPECT_EQ(store().getInt("key", -1), -1);
}

TEST_F(KeyValueStoreTest, WritesAreTracedWithKeyAndValue) {
  KeyValueStore& s = start();
  host->trace().clear();
  s.setBool("touchState", true);
  s.setInt("levelNo", 4);
  s.setString("rules", "a b");
  const auto writes = host->trace().find("store");
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].name, "touchState");
  EXPECT_EQ(writes[0].value, "true");
  EXPECT_EQ(writes[1].name, "levelNo");
  EXPECT_EQ(writes[1].value, "4");
  EXPECT_EQ(writes[2].name, "rules");
  EXPECT_EQ(writes[2].value, "a b");
}

TEST_F(KeyValueStoreTest, AFrameWritesAllItsChangesInOneRewrite) {
  KeyValueStore& s = start();
  s.setInt("level", 1);
  // Puts level 1 into the file before the watch begins, so that this rewrite is not counted and
  // the old value can be seen below.
  host->step(1);
  // Every rewrite ends in a rename onto the store's name (watched with its source, so the
  // kernel does not merge repeated events).
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Non-blocking, so that the read loop below ends when the queue is empty instead of waiting for
  // an event.
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
  const char* keys[] = {"scaleY",        "adData",  "soundState", "effectState", "touchState",
                        "bannerAllowed", "useCase", "load",       "show",        "level"};
  for (int i = 0; i < 10; ++i) s.setInt(keys[i], i + 10);
  EXPECT_EQ(s.getInt("level"), 19) << "a write is read back at once";
  // A second store sees only the file, which still has 1 while the running store already answers
  // 19.
  KeyValueStore early;
  early.open(folder);
  EXPECT_EQ(early.getInt("level"), 1) << "the file changes at the end of the frame";
  host->step(1);
  int renames = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    // Records vary in length: a fixed head, then len bytes of name, so each step adds both.
    for (char* p = buffer; p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      // Only the arrival on the store's own name counts; the departure of the temporary name is
      // the other half of the same rename.
      renames += (event->mask & IN_MOVED_TO) != 0 && event->len > 0 &&
                 std::string(event->name) == KeyValueStore::kFileName;
      p += sizeof(inotify_event) + event->len;
    }
  }
  ::close(watch);
  EXPECT_EQ(renames, 1);
  // Another process (a crash, then a fresh start) reads all of the frame's changes.
  KeyValueStore other;
  other.open(folder);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(other.getInt(keys[i]), i + 10) << keys[i];
  EXPECT_EQ(temporaries(folder), 0);
  struct stat before {};
  ASSERT_EQ(::stat(storePath().c_str(), &before), 0);
  host->step(3);  // frames that change nothing rewrite nothing
  struct stat after {};
  ASSERT_EQ(::stat(storePath().c_str(), &after), 0);
  // A rewrite puts a new file under the name by rename, so an unchanged inode number means that
  // none took place.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// The file holds JSON, which has no form for such a text: refused, said, and the value
// before it kept in memory and in the file alike.
TEST_F(KeyValueStoreTest, ATextThatIsNotUtf8IsRefusedWithALogLine) {
  start().setString("rules", "whole");
  host->step();
  host->trace().clear();
  // The byte e9 opens a three-byte sequence in UTF-8 and nothing follows it, so the text is
  // invalid.
  store().setString("rules", "caf\xe9");
  host->step();
  EXPECT_EQ(store().getString("rules"), "whole");
  EXPECT_EQ(host->trace().count("log", "store"), 1u);
  // A refused write must not look like one that took place, so it leaves a log line but no store
  // event.
  EXPECT_EQ(host->trace().count("store"), 0u);
  host.reset();
  KeyValueStore reread;
  reread.open(folder);
  EXPECT_EQ(reread.getString("rules"), "whole");
}

TEST_F(KeyValueStoreTest, ChangesNotYetWrittenReachTheFileWhenTheHostEnds) {
  start().setString("page", "last");
  host.reset();  // no frame after the write
  KeyValueStore reread;
  reread.open(folder);
  EXPECT_EQ(reread.getString("page"), "last");
}

TEST_F(KeyValueStoreTest, AnUnreadableFileIsKeptAsBadWithOneLogLineNamingIt) {
  struct Case {
    const char* name;
    std::string content;
  };
  const Case cases[] = {
      {"cut short", "{\"level\": 3, \"sound"},
      {"empty", ""},
      {"not JSON", "level=3\n"},
      {"JSON but not an object", "[1, 2, 3]\n"},
      {"binary noise", "\x89PNG\r\n\x1a\n\xff\xfe"},
      {"a key twice", "{\"level\": 3, \"level\": 4}"},
  };
  const std::string bad = folder + KeyValueStore::kBadFileName;
  std::ofstream(bad) << "an older bad copy";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The host has to end first, or its pending changes could be written over the planted content.
    host.reset();
    std::ofstream(storePath(), std::ios::binary) << c.content;
    KeyValueStore& s = start();
    const auto lines = host->trace().find("log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "store");
    EXPECT_NE(lines[0].value.find(bad), std::string::npos) << lines[0].value;
    EXPECT_EQ(readFile(bad), c.content)
        << "the unreadable bytes are kept, replacing the older copy";
    // Nothing is salvaged: the cut-short file and the one with the key twice both contain a level,
    // yet it reads as missing.
    EXPECT_EQ(s.getInt("level", -1), -1);
    s.setInt("level", 5);  // and the store works on: the next write makes a good file
    start();
    EXPECT_EQ(store().getInt("level"), 5);
    EXPECT_EQ(host->trace().count("log"), 0u);
    EXPECT_EQ(readFile(bad), c.content);
  }
}

// Mode 0 keeps even the owner from reading the file, while the open folder would still allow a new
// file to be renamed over it. So it is the store's own restraint that keeps these bytes, and no
// bad copy may appear either.
TEST_F(KeyValueStoreTest, AStoreNoOneCanReadIsLeftAsItIsAndNeverWrittenOver) {
  std::ofstream(storePath()) << "{\"level\": 7, \"planted\": \"by hand\"}\n";
  const std::string before = readFile(storePath());
  ::chmod(storePath().c_str(), 0);
  ::chmod(folder.c_str(), 0777);
  // Root reads any file: the player runs as a user of no rights over it, in a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A user namespace of its own strips root of its rights over files outside it. Where none can
    // be made, exit code 77 tells the parent to skip.
    if (geteuid() == 0 && ::unshare(CLONE_NEWUSER) != 0) _exit(77);
    KeyValueStore& s = start();
    const size_t lines = host->trace().count("log", "store");
    const bool named = lines == 1 && host->trace().find("log", "store")[0].value.find(
                                         storePath()) != std::string::npos;
    s.setInt("level", 2);
    host->step(30);
    const bool inMemory = s.getInt("level") == 2;
    host->trace().clear();
    // The end of the host is one more chance to write, and _exit runs no destructors, so the host
    // has to be ended by hand. _exit also keeps the child from running the parent's cleanup on a
    // folder that is still to be checked.
    host.reset();
    _exit(named && inMemory ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::chmod(storePath().c_str(), 0644);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no user namespaces here";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "one line naming the store, and the run's values in memory";
  EXPECT_EQ(readFile(storePath()), before);
  EXPECT_FALSE(fs::exists(folder + KeyValueStore::kBadFileName));
  EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(KeyValueStoreTest, AStoreThatIsNoRegularFileOrTooLargeIsNeitherReadNorReplaced) {
  // These spaces alone are one byte over the bound. The planted file is valid JSON followed by
  // them, so its size is the only reason to refuse it; the 12 added further down is the length of
  // {"level": 1}.
  const std::string large(KeyValueStore::kMaxBytes + 1, ' ');
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    fs::file_type kind;
  };
  const Case cases[] = {
      {"a FIFO, which would block the start",
       [](const std::string& p) { ::mkfifo(p.c_str(), 0644); }, fs::file_type::fifo},
      {"a link to an endless device",
       [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::symlink},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, fs::file_type::directory},
      {"a file past the bound",
       [&](const std::string& p) { std::ofstream(p) << "{\"level\": 1}" << large; },
       fs::file_type::regular},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.reset();
    fs::remove_all(storePath());
    c.make(storePath());
    KeyValueStore& s = start();
    const auto lines = host->trace().find("log", "store");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].value.find(storePath()), std::string::npos) << lines[0].value;
    s.setInt("level", 3);
    host->step(5);
    EXPECT_EQ(s.getInt("level"), 3);
    // Ended before the checks, since the end is the last moment at which the store might write.
    host.reset();
    EXPECT_EQ(fs::symlink_status(storePath()).type(), c.kind);
    if (c.kind == fs::file_type::regular) {
      EXPECT_EQ(fs::file_size(storePath()), 12 + large.size());
    }
    EXPECT_EQ(temporaries(folder), 0);
  }
}

TEST_F(KeyValueStoreTest, AFolderThatCannotBeWrittenIsLoggedOnceAndTriedLessAndLessOften) {
  KeyValueStore& s = start();
  host->trace().clear();
  AtomicFile::simulateSpaceLeft(0);
  // A change every frame for 12 s, as the screens make them.
  for (int frame = 0; frame < 360; ++frame) {
    s.setInt("frame", frame);
    host->step(1);
  }
  EXPECT_EQ(host->trace().count("log", "files"), 1u);
  AtomicFile::simulateSpaceLeft(std::nullopt);
  // Tries 1, 2, 4 and 8 s apart so far: the next one lands within the longest wait.
  host->advance(32.5);
  AtomicFile::simulateSpaceLeft(std::nullopt);
  KeyValueStore reread;
  reread.open(folder);
  // The last value arrives without a new set: a failed write leaves the change pending.
  EXPECT_EQ(reread.getInt("frame"), 359);
  const auto lines = host->trace().find("log", "files");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].value.find("again after"), std::string::npos) << lines[1].value;

  // Still failing when the run ends: the end says how many tries failed.
  AtomicFile::simulateSpaceLeft(0);
  host->trace().clear();
  for (int frame = 0; frame < 90; ++frame) {
    s.setInt("frame", frame);
    host->step(1);
  }
  host->stage().end(0);
  AtomicFile::simulateSpaceLeft(std::nullopt);
  const auto ending = host->trace().find("log", "files");
  ASSERT_EQ(ending.size(), 2u);
  EXPECT_NE(ending[1].value.find("tries failed in all"), std::string::npos) << ending[1].value;
}

// The three bytes EF BB BF before the brace are the UTF-8 byte order mark. JSON has no place for
// them, so they must be passed over, or the file would count as unreadable and be kept as bad.
TEST_F(KeyValueStoreTest, AByteOrderMarkIsAccepted) {
  std::ofstream(storePath(), std::ios::binary)
      << "\xEF\xBB\xBF{\"level\": 3, \"name\": \"b\xC3\xA9\"}";
  KeyValueStore& s = start();
  EXPECT_EQ(host->trace().count("log"), 0u);
  EXPECT_EQ(s.getInt("level"), 3);
  EXPECT_EQ(s.getString("name"), "b\xC3\xA9");
  EXPECT_FALSE(fs::exists(folder + KeyValueStore::kBadFileName));
}

TEST_F(KeyValueStoreTest, KeysTheStoreCannotHoldAreWrittenBackAsTheyWereRead) {
  // None of these fits the store's bool, int or text. The value of big is above 2147483647 and
  // negativeBig is one below -2147483648; tenth and tiny would change if the rewrite cut their
  // digits.
  const char* kept[][2] = {
      {"big", "99999999999"},
      {"negativeBig", "-2147483649"},
      {"real", "1.5"},
      {"tenth", "0.1"},
      {"tiny", "5e-324"},
      {"list", "[1, \"two\", {\"three\": 3.25}]"},
      {"object", "{\"a\": {\"b\": [true, null]}, \"c\": -0.0}"},
      {"nothing", "null"},
  };
  std::string file = "{\"ok\": 4";
  for (const auto& [key, json] : kept) file += std::string(", \"") + key + "\": " + json;
  std::ofstream(storePath()) << file << "}";
  KeyValueStore& s = start();
  EXPECT_EQ(s.getInt("big", -1), -1) << "an integer beyond int reads as missing, not wrapped";
  EXPECT_EQ(s.getInt("real", -1), -1);
  EXPECT_FALSE(s.has("list"));
  EXPECT_EQ(s.getInt("ok"), 4);
  s.setInt("ok", 5);
  s.setString("real", "now a text");  // a key the game writes is the game's
  host->step(1);
  json_error_t error;
  json_t* written = json_load_file(storePath().c_str(), 0, &error);
  ASSERT_NE(written, nullptr) << error.text;
  for (const auto& [key, json] : kept) {
    SCOPED_TRACE(key);
    if (std::string(key) == "real") continue;
    // JSON_DECODE_ANY is needed because jansson otherwise takes only an object or array at the
    // top, and rows such as 1.5 are bare values.
    json_t* expected = json_loads(json, JSON_DECODE_ANY, &error);
    ASSERT_NE(expected, nullptr);
    // json_object_get only lends its reference, so just expected and the root are released. A key
    // that went missing gives null, which json_equal reports as unequal.
    EXPECT_TRUE(json_equal(json_object_get(written, key), expected)) << readFile(storePath());
    json_decref(expected);
  }
  EXPECT_STREQ(json_string_value(json_object_get(written, "real")), "now a text");
  EXPECT_EQ(json_integer_value(json_object_get(written, "ok")), 5);
  json_decref(written);
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(KeyValueStoreTest, ALeftoverTemporaryFileIsIgnored) {
  KeyValueStore& s = start();
  s.setString("page", "kept");
  host.reset();
  // What a crash after writing the temporary file, before the rename, leaves behind.
  std::ofstream(storePath() + ".tmp") << "{\"page\": \"torn";
  // Of the two leftovers, the bare .tmp does not match the naming of the store's own writes and
  // stays; the one with six characters after the dash goes.
  std::ofstream(storePath() + ".tmp-x1Y2z3") << "{\"page\": \"torn";
  start();
  EXPECT_EQ(store().getString("page"), "kept");
  EXPECT_EQ(host->trace().count("log"), 0u);
  // The next start clears what a killed write of ours left, and nothing else.
  EXPECT_EQ(temporaries(folder), 1);
  EXPECT_FALSE(fs::exists(storePath() + ".tmp-x1Y2z3"));
  store().setString("page", "next");
  start();
  EXPECT_EQ(store().getString("page"), "next");
}

TEST_F(KeyValueStoreTest, TheNextStartRemovesWhatAKilledCaptureLeftOfEitherNaming) {
  start();
  host.reset();
  struct Case {
    const char* name;
    bool removed;
  };
  // The older naming is a leading dot, a name in .png, then a dot and six letters or digits. The
  // rows that stay miss it by having four characters, a dash, another file type, no leading dot or
  // no ending at all.
  const Case cases[] = {
      {".GalleryImageName.png.a1B2c3", true},  // how captures named their temporary file once
      {".photo.png.Zz9900", true},
      {"GalleryImageName.png.tmp-a1B2c3", true},  // and how they name it now
      {"GalleryImageName.png", false},
      {".GalleryImageName.png.a1B2", false},
      {".GalleryImageName.png.a1-2c3", false},
      {".notes.txt.abcdef", false},
      {".config.backup", false},
      {"GalleryImageName.png.a1B2c3", false},
  };
  for (const Case& c : cases) std::ofstream(folder + c.name) << "x";
  fs::create_directory(folder + ".album.png.a1B2c3");
  fs::create_symlink(folder + "GalleryImageName.png", folder + ".linked.png.a1B2c3");
  start();
  for (const Case& c : cases) EXPECT_EQ(fs::exists(folder + c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder + ".album.png.a1B2c3")) << "only files go";
  EXPECT_TRUE(fs::is_symlink(folder + ".linked.png.a1B2c3")) << "only files go";
  EXPECT_TRUE(fs::exists(folder + FileUtils::kLockFileName));
}

TEST_F(KeyValueStoreTest, AFailedWriteNamesTheFileItCouldNotWrite) {
  KeyValueStore& s = start();
  fs::remove_all(folder);  // the folder went away under the store
  host->trace().clear();
  s.setInt("level", 2);
  host->step(1);
  const auto lines = host->trace().find("log", "files");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].value.find(storePath() + ".tmp"), std::string::npos) << lines[0].value;
  fs::create_directories(folder);
  host->advance(1.1);  // the change is still pending, and the next try, a second on, writes it
  KeyValueStore reread;
  reread.open(folder);
  EXPECT_EQ(reread.getInt("level"), 2);
}

TEST_F(KeyValueStoreTest, TwoWritersInOneFolderNeverShowAReaderAnEmptyFile) {
  // The step that follows puts a whole file in place, so that the reader finds one from its first
  // look on.
  start().setString("page", "start");
  host->step(1);
  constexpr int kWrites = 400;
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    // The children inherit the running host with its folder. Hosts of their own would find the
    // folder in use and take fresh ones, and the two writers would not meet.
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      host->trace().clear();
      const std::string page(4096, char('a' + w));
      for (int i = 0; i < kWrites; ++i) {
        store().setString("page", page);
        store().setInt("writes", i);
        host->step(1);
      }
      // A failed rename or write is a log line: the writer reports it as its exit code.
      _exit(host->trace().count("log") == 0 ? 0 : 1);
    }
  }
  int badReads = 0, reads = 0;
  int status[2] = {-1, -1};
  while (status[0] == -1 || status[1] == -1) {
    json_error_t error;
    json_t* root = json_load_file(storePath().c_str(), 0, &error);
    // A missing, empty or torn file gives a null root, and a page without text has length 0;
    // either counts as bad. jansson accepts null in these calls.
    badReads += root == nullptr || json_string_length(json_object_get(root, "page")) == 0;
    json_decref(root);
    ++reads;
    for (int w = 0; w < 2; ++w) {
      int code = 0;
      // With WNOHANG the call returns 0 while the writer still runs, so reading goes on until both
      // have ended. A writer killed by a signal gets 128 and cannot pass for a success.
      if (status[w] == -1 && ::waitpid(writers[w], &code, WNOHANG) == writers[w]) {
        status[w] = WIFEXITED(code) ? WEXITSTATUS(code) : 128;
      }
    }
  }
  EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
  EXPECT_EQ(status[0], 0) << "the first writer logged a failed write";
  EXPECT_EQ(status[1], 0) << "the second writer logged a failed write";
  EXPECT_EQ(temporaries(folder), 0);
}

TEST_F(KeyValueStoreTest, ASecondPlayerOnAFolderInUseSaysSoAndUsesAFreshOne) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    start().setInt("level", 1);
    host->step(1);
    const char byte = 1;
    (void)!::write(ready[1], &byte, 1);
    ::pause();  // holds the folder until killed
    _exit(0);
  }
  char byte = 0;
  // Blocks until the first player has the folder and has written level 1.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  KeyValueStore& second = start();
  const auto lines = host->trace().find("log", "files");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].value.find(folder), std::string::npos) << lines[0].value;
  const std::string fresh = host->writableFolder();
  EXPECT_NE(fresh, folder);
  EXPECT_EQ(second.getInt("level", -1), -1) << "the second player starts on its own store";
  second.setInt("level", 2);
  host->step(1);
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // Opened on the folder directly, this store shows that the second player's 2 did not reach the
  // first player's file.
  KeyValueStore firstStore;
  firstStore.open(folder);
  EXPECT_EQ(firstStore.getInt("level"), 1);
  host.reset();
  EXPECT_FALSE(fs::exists(fresh)) << "the fresh folder stays after the second player";
  // Once the first player is gone the folder is free again.
  start();
  // SIGKILL gives the first player no chance to release anything, so its hold on the folder has to
  // end with the process.
  EXPECT_EQ(host->writableFolder(), folder);
  EXPECT_EQ(host->trace().count("log"), 0u);
}

TEST_F(KeyValueStoreTest, AKillDuringWritesNeverLeavesATornFile) {
  constexpr size_t kPageSize = size_t{64} * 1024;
  const std::string pageA(kPageSize, 'A');
  const std::string pageB(kPageSize, 'B');
  start().setString("page", pageA);
  // The fixed seed repeats the same series of waits, each from 2000 to 21999 microseconds.
  std::mt19937 random(12345);
  int sawTemporary = 0;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Writes until killed, alternating the two states.
      KeyValueStore& s = store();
      for (unsigned i = 0;; ++i) {
        // Even turns write B and odd ones A, so successive files differ in each byte of the page.
        s.setString("page", i % 2 ? pageA : pageB);
        host->step(1);
        // The loop has no end of its own, and the trace would grow with each frame.
        host->trace().clear();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    sawTemporary += temporaries(folder) > 0;

    KeyValueStore reopened;
    host->trace().clear();
    reopened.open(folder);
    EXPECT_EQ(host->trace().count("log"), 0u) << readFile(storePath()).substr(0, 200);
    const std::string page = reopened.getString("page");
    // One page or the other, whole: a mixture or a short text would be a torn write.
    EXPECT_TRUE(page == pageA || page == pageB) << "length " << page.size();
  }
  // The kills landed mid-write at least sometimes, or the test proved little.
  EXPECT_GT(sawTemporary, 0);
}

}  // namespace
}  // namespace gv::test
