/*
 * Runs UrlOpener with a callback in place of the browser and a log sink that collects its
 * messages. One test walks a table of window and headless cases, the other makes the callback
 * fail. Each sink is installed before open() and removed before the checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UrlOpener.h"
#include "gv/service/Log.h"

namespace {

// Only web addresses reach the browser, and only from the window; every address leaves
// one log line saying what became of it.
TEST(UrlOpener, OnlyTheWindowOpensWebAddressesAndEveryAddressIsLogged) {
  struct Case {
    const char* name;
    bool window;
    const char* url;
    bool browserOpens;
    const char* logSays;
  };
  const Case cases[] = {
      {"a web page in the window", true, "https://privacy.quill.test/policy", true,
       "opened in the browser"},
      {"plain http in the window", true, "http://127.0.0.1:8123/page", true,
       "opened in the browser"},
      {"a store page in the window", true, "market://details?id=com.quill.one", false,
       "not opened on the desktop"},
      {"a script address in the window", true, "javascript:alert(1)", false,
       "not opened on the desktop"},
      {"a file in the window", true, "file:///etc/passwd", false, "not opened on the desktop"},
      {"a web page headless", false, "https://privacy.quill.test/policy", false,
       "not opened in a headless run"},
  };
  gv::setLogEcho(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> opened;
    std::vector<std::string> lines;
    gv::setLogSink([&lines](const std::string& tag, const std::string& line) {
      // The + binds tighter than the +=, so the line is appended to a temporary: tag "url" and
      // line "x" are stored as "url: x".
      lines.push_back(tag + ": " += line);
    });
    // Returning 0 reports success; the opener made without a callback is the headless case.
    const UrlOpener opener = c.window ? UrlOpener([&opened](const char* url) {
      opened.emplace_back(url);
      return 0;
    })
                                      : UrlOpener();
    opener.open(c.url);
    // The sink refers to this pass's vector, so it must go before that vector does and before an
    // ASSERT can return early.
    gv::setLogSink(nullptr);
    EXPECT_EQ(opened,
              c.browserOpens ? std::vector<std::string>{c.url} : std::vector<std::string>{});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("url: ") + c.logSays + ": " + c.url);
  }
}

TEST(UrlOpener, ABrowserThatFailsIsLogged) {
  gv::setLogEcho(false);
  std::vector<std::string> lines;
  gv::setLogSink([&lines](const std::string&, const std::string& line) { lines.push_back(line); });
  UrlOpener([](const char*) { return -1; }).open("https://privacy.quill.test/policy");
  gv::setLogSink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  // Searching back from position 0 can match only at the start, so text after the address is left
  // unchecked.
  EXPECT_EQ(lines[0].rfind("the browser did not open https://privacy.quill.test/policy", 0), 0u)
      << lines[0];
}

}  // namespace
