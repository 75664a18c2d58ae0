/*
 * Runs parseRunOptions on a table of command lines and checks the two address options. An accepted
 * row must give exactly the listed addresses, with an option that was not given left empty. The
 * refused rows have a missing value, another scheme or no scheme at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunOptions.h"

namespace {

// --promo-url and --privacy-url alike.
TEST(PromoUrlOption, TakesAnHttpOrHttpsAddressAndNothingElse) {
  struct Case {
    std::vector<std::string> args;
    bool ok;
    std::string url;
    std::string privacyUrl{};
  };
  const Case cases[] = {
      {{"--promo-url", "http://127.0.0.1:8123"}, true, "http://127.0.0.1:8123"},
      {{"--headless", "--promo-url", "https://promo.example.com"},
       true,
       "https://promo.example.com"},
      {{}, true, ""},
      {{"--promo-url"}, false, ""},
      {{"--promo-url", "ftp://127.0.0.1"}, false, ""},
      {{"--promo-url", "127.0.0.1:8123"}, false, ""},
      {{"--privacy-url", "https://quill.example/privacy"},
       true,
       "",
       "https://quill.example/privacy"},
      {{"--privacy-url", "http://127.0.0.1:8123/privacy"},
       true,
       "",
       "http://127.0.0.1:8123/privacy"},
      {{"--privacy-url"}, false, ""},
      {{"--privacy-url", "javascript:alert(1)"}, false, ""},
      {{"--privacy-url", "market://details?id=x"}, false, ""},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv{const_cast<char*>("gv_player")};
    // A copy that outlives the call: argv needs pointers to writable characters, and the table is
    // const.
    std::vector<std::string> args = c.args;
    for (std::string& arg : args) argv.push_back(arg.data());
    RunOptions options;
    std::string error;
    const bool ok = parseRunOptions(int(argv.size()), argv.data(), options, error);
    const std::string name = c.args.empty() ? "no arguments" : c.args.back();
    EXPECT_EQ(ok, c.ok) << name;
    // The error text and the result must agree: empty on success, filled on failure.
    EXPECT_EQ(ok, error.empty()) << name;
    if (ok) {
      EXPECT_EQ(options.promoUrl, c.url) << name;
      EXPECT_EQ(options.privacyUrl, c.privacyUrl) << name;
    }
  }
}

}  // namespace
