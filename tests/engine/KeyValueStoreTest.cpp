#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "SceneFixture.h"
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

// A writable folder that outlives the hosts a test starts in it, as the device's does.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "gv-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern + "/";
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(folder);
  }
  // Starts (or restarts) the host on the same writable folder.
  KeyValueStore& start() {
    host.reset();
    HostOptions options;
    options.writableFolder = folder;
    host = std::make_unique<HeadlessHost>(options);
    return store();
  }
  KeyValueStore& store() { return host->stage().store(); }
  std::string storePath() const { return folder + KeyValueStore::kFileName; }

  std::string folder;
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

TEST_F(KeyValueStoreTest, EveryWriteIsOnDiskAtOnce) {
  KeyValueStore& s = start();
  s.setInt("level", 2);
  // Another process (a crash, then a fresh start) would read it now.
  KeyValueStore other;
  other.open(folder);
  EXPECT_EQ(other.getInt("level"), 2);
  EXPECT_FALSE(fs::exists(storePath() + ".tmp"));
}

TEST_F(KeyValueStoreTest, MalformedFileGivesOneLogLineAndAnEmptyStore) {
  struct Case {
    const char* name;
    const char* content;
  };
  const Case cases[] = {
      {"cut short", "{\"level\": 3, \"sound"},
      {"empty", ""},
      {"not JSON", "level=3\n"},
      {"JSON but not an object", "[1, 2, 3]\n"},
      {"binary noise", "\x89PNG\r\n\x1a\n\xff\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.reset();
    std::ofstream(storePath(), std::ios::binary) << c.content;
    KeyValueStore& s = start();
    const auto lines = host->trace().find("log");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].name, "store");
    EXPECT_EQ(s.getInt("level", -1), -1);
    s.setInt("level", 5);  // and the store works on: the next write replaces the bad file
    start();
    EXPECT_EQ(store().getInt("level"), 5);
  }
}

TEST_F(KeyValueStoreTest, ValuesTheStoreCannotHoldAreSkipped) {
  std::ofstream(storePath()) << R"({"big": 99999999999, "real": 1.5, "list": [1], "ok": 4})";
  KeyValueStore& s = start();
  EXPECT_EQ(s.getInt("big", -1), -1) << "an integer beyond int reads as missing, not wrapped";
  EXPECT_EQ(s.getInt("real", -1), -1);
  EXPECT_FALSE(s.has("list"));
  EXPECT_EQ(s.getInt("ok"), 4);
}

TEST_F(KeyValueStoreTest, ALeftoverTemporaryFileIsIgnored) {
  KeyValueStore& s = start();
  s.setString("page", "kept");
  host.reset();
  // What a crash after writing the temporary file, before the rename, leaves behind.
  std::ofstream(storePath() + ".tmp") << "{\"page\": \"torn";
  start();
  EXPECT_EQ(store().getString("page"), "kept");
  EXPECT_EQ(host->trace().count("log"), 0u);
  store().setString("page", "next");
  start();
  EXPECT_EQ(store().getString("page"), "next");
}

TEST_F(KeyValueStoreTest, AKillDuringWritesNeverLeavesATornFile) {
  constexpr size_t kPageSize = size_t{64} * 1024;
  const std::string pageA(kPageSize, 'A');
  const std::string pageB(kPageSize, 'B');
  start().setString("page", pageA);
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
        s.setString("page", i % 2 ? pageA : pageB);
        host->trace().clear();
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 20000));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    sawTemporary += fs::exists(storePath() + ".tmp");

    KeyValueStore reopened;
    host->trace().clear();
    reopened.open(folder);
    EXPECT_EQ(host->trace().count("log"), 0u) << readFile(storePath()).substr(0, 200);
    const std::string page = reopened.getString("page");
    EXPECT_TRUE(page == pageA || page == pageB) << "length " << page.size();
  }
  // The kills landed mid-write at least sometimes, or the test proved little.
  EXPECT_GT(sawTemporary, 0);
}

}  // namespace
}  // namespace gv::test
