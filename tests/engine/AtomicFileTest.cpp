/*
 * Checks, on a scratch folder, that a write through AtomicFile either replaces the whole
 * destination or leaves it as it was. The object form goes open, write, commit; writeWhole covers
 * these steps in one call and returns an error text, or nothing on success. The tests then look at
 * the destination and at the temporary files left beside it. The simulated disk space is one
 * setting for the whole process, so it is lifted after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "TempFolder.h"
#include "gv/service/AtomicFile.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class AtomicFileTest : public ::testing::Test {
 protected:
  void TearDown() override { AtomicFile::simulateSpaceLeft(std::nullopt); }
  int temporaries() const {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      count += AtomicFile::isTemporaryName(entry.path().filename().string());
    return count;
  }
  const TempFolder scratch{"gv-atomic"};
  // Built from scratch, which must therefore stay declared above it.
  const fs::path folder = scratch.path();
};

TEST_F(AtomicFileTest, ADestinationThatIsNoRegularFileIsRefusedAndNeverReplaced) {
  struct Case {
    const char* name;
    std::function<bool(const fs::path&)> make;  // false: cannot be made here
    fs::file_type kind;
  };
  const Case cases[] = {
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0644) == 0; },
       fs::file_type::fifo},
      {"a folder", [](const fs::path& p) { return fs::create_directory(p); },
       fs::file_type::directory},
      {"a link to a device",
       [](const fs::path& p) {
         fs::create_symlink("/dev/null", p);
         return true;
       },
       fs::file_type::symlink},
      // Only root may make a device node; a link to one is the same refusal for others.
      {"a device node",
       [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       fs::file_type::character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = folder / "output";
    // Removes a link itself and not the device it points to.
    fs::remove_all(target);
    if (!c.make(target)) continue;
    AtomicFile file;
    // The refusal may come at any of the three steps, and the chain stops there.
    EXPECT_FALSE(file.open(target.string()) && file.write("picture") && file.commit());
    EXPECT_NE(file.error().find("not a regular file"), std::string::npos) << file.error();
    // symlink_status does not follow a link, so a link that was swapped for a file would show.
    EXPECT_EQ(fs::symlink_status(target).type(), c.kind);
    // A success returns no text and would compare as empty, which cannot equal the error found
    // above.
    EXPECT_EQ(AtomicFile::writeWhole(target.string(), "picture").value_or(""), file.error());
    EXPECT_EQ(fs::symlink_status(target).type(), c.kind);
    EXPECT_EQ(temporaries(), 0);
  }
}

TEST_F(AtomicFileTest, AFullDiskKeepsTheOldContentAndLeavesNoTemporaryFile) {
  const fs::path target = folder / "photo.png";
  ASSERT_FALSE(AtomicFile::writeWhole(target.string(), "old picture"));
  // The new text has 1000 bytes, so 999 is the largest room that still fails; exactly 1000
  // succeeds below.
  for (size_t space : {size_t{0}, size_t{1}, size_t{999}}) {
    SCOPED_TRACE(space);
    AtomicFile::simulateSpaceLeft(space);
    const auto error = AtomicFile::writeWhole(target.string(), std::string(1000, 'n'));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("No space left"), std::string::npos) << *error;
    EXPECT_EQ(readFile(target), "old picture");
    EXPECT_EQ(temporaries(), 0);
  }
  AtomicFile::simulateSpaceLeft(1000);
  EXPECT_FALSE(AtomicFile::writeWhole(target.string(), std::string(1000, 'n')));
  EXPECT_EQ(readFile(target), std::string(1000, 'n'));
}

TEST_F(AtomicFileTest, ANewFileCanRefuseToReplaceOneThatAppeared) {
  const fs::path target = folder / "GlimmerVeil-0001.png";
  AtomicFile file;
  ASSERT_TRUE(file.open(target.string()) && file.write("second"));
  // Another writer creates the name between open and commit; commit(false) must then leave that
  // file alone and drop its own temporary one.
  std::ofstream(target) << "first";
  EXPECT_FALSE(file.commit(false));
  EXPECT_EQ(readFile(target), "first");
  EXPECT_EQ(temporaries(), 0);
}

// A stale name ends in .tmp- and six letters or digits: "short" has five and "abcdefg" seven, so
// both stay, as does a folder with a matching name. Under an age limit of 3600 the new files are
// too young to go; the default takes two.
TEST_F(AtomicFileTest, OnlyStaleTemporaryFilesOfItsNamingAreRemoved) {
  for (const char* name : {"store.json.tmp-a1B2c3", ".photo.png.tmp-XyZ123", "store.json",
                           "store.json.tmp-short", "notes.tmp-abcdefg", "store.json.bad"}) {
    std::ofstream(folder / name) << "x";
  }
  fs::create_directory(folder / "kept.tmp-a1b2c3");
  EXPECT_EQ(AtomicFile::removeStale(folder.string(), 3600), 0);
  EXPECT_EQ(AtomicFile::removeStale(folder.string()), 2);
  for (const char* name : {"store.json", "store.json.tmp-short", "notes.tmp-abcdefg",
                           "store.json.bad", "kept.tmp-a1b2c3"}) {
    EXPECT_TRUE(fs::exists(folder / name)) << name;
  }
  EXPECT_FALSE(fs::exists(folder / "store.json.tmp-a1B2c3"));
}

}  // namespace
}  // namespace gv::test
