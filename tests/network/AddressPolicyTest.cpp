/*
 * Puts a table of addresses through AddressPolicy twice, with cleartext off and then on, and
 * compares each verdict.
 */
#include <gtest/gtest.h>

#include "gv/network/AddressPolicy.h"

namespace gv::test {
namespace {

// The rows mark the edges: the whole 127 block counts as loopback, a host name that merely begins
// like it does not, and allowing cleartext opens plain http but no other scheme.
TEST(AddressPolicy, HttpsAlwaysPlainHttpOnlyForLoopbackNothingElse) {
  struct Case {
    const char* url;
    bool permitted;
    bool permittedWithCleartext;
  };
  const Case cases[] = {
      {"https://promo.example.com/a.txt", true, true},
      {"http://promo.example.com/a.txt", false, true},
      {"http://127.0.0.1:8080/a.txt", true, true},
      {"http://127.3.4.5/a.txt", true, true},
      {"http://localhost:9/a.txt", true, true},
      {"http://[::1]:9/a.txt", true, true},
      {"http://128.0.0.1/a.txt", false, true},
      {"http://127.0.0.1.example.com/a.txt", false, true},
      {"ftp://127.0.0.1/a.png", false, false},
      {"file:///etc/passwd", false, false},
      {"javascript:alert(1)", false, false},
      {"127.0.0.1/a.png", false, false},
      {"", false, false},
      {"https://", false, false},
  };
  for (const Case& c : cases) {
    AddressPolicy::setCleartextAllowed(false);
    std::string why;
    EXPECT_EQ(AddressPolicy::permits(c.url, &why), c.permitted) << c.url;
    // A refusal has to give its reason.
    if (!c.permitted) {
      EXPECT_FALSE(why.empty()) << c.url;
    }
    AddressPolicy::setCleartextAllowed(true);
    EXPECT_EQ(AddressPolicy::permits(c.url), c.permittedWithCleartext) << c.url;
  }
  // The switch is static and outlives the test, so it is put back to off for whatever runs next.
  AddressPolicy::setCleartextAllowed(false);
}

}  // namespace
}  // namespace gv::test
