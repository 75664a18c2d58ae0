/*
 * Asks a LoadedLibrary for calls by name and checks the answers: a call that exists is found and
 * works, a missing library or call gives null and an error text naming it, and threads asking
 * together get one address.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <thread>
#include <vector>

#include "gv/base/LoadedLibrary.h"

namespace gv::test {
namespace {

TEST(LoadedLibraryTest, OpensOnFirstUseAndSaysWhatIsMissing) {
  struct Case {
    const char* name;
    const char* soname;
    const char* symbol;
    bool found;
    const char* errorNames;  // what the reason must mention
  };
  const Case cases[] = {
      {"a library and a call it has", "libz.so.1", "zlibVersion", true, ""},
      {"a library that is not there", "libgv-no-such-library.so.0", "anything", false,
       "libgv-no-such-library.so.0"},
      {"a call the library lacks", "libz.so.1", "gvNoSuchCall", false, "gvNoSuchCall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadedLibrary library(c.soname);
    void* found = library.symbol(c.symbol);
    EXPECT_EQ(found != nullptr, c.found);
    EXPECT_NE(library.error().find(c.errorNames), std::string::npos) << library.error();
    EXPECT_EQ(library.symbol(c.symbol), found) << "asked again, the same answer";
  }
  // The call is the library's own: the same as the linked one.
  LoadedLibrary zlib("libz.so.1");
  const auto version = zlib.function<decltype(&zlibVersion)>("zlibVersion");
  // Stops the test here on null, since the next line calls through the pointer.
  ASSERT_NE(version, nullptr);
  EXPECT_STREQ(version(), zlibVersion());
}

TEST(LoadedLibraryTest, ManyThreadsAskingAtOnceOpenItOnce) {
  LoadedLibrary zlib("libz.so.1");
  std::vector<void*> found(8, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < found.size(); ++i) {
    // Each thread writes only its own slot of a vector sized beforehand, so the results need no
    // lock; i is copied because the loop goes on changing it.
    threads.emplace_back([&zlib, &found, i] { found[i] = zlib.symbol("zlibVersion"); });
  }
  for (std::thread& thread : threads) thread.join();
  for (void* each : found) EXPECT_EQ(each, found[0]);
  EXPECT_NE(found[0], nullptr);
}

}  // namespace
}  // namespace gv::test
