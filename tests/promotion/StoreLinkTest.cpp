/*
 * Checks a table of names against both StoreLink functions, which must agree: a valid name gives a
 * market address and any other gives none. Valid names have two or more parts joined by single
 * dots, each a letter followed by letters, digits or underscores.
 */
#include <gtest/gtest.h>

#include "bridge/StoreLink.h"

namespace {

TEST(StoreLink, OnlyRealPackageNamesBecomeStoreAddresses) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"com.QuillWorks.GlimmerVeil", true},
      {"com.a", true},
      {"a1_.b_2", true},
      {"com", false},
      {"", false},
      {".com.a", false},
      {"com.a.", false},
      {"com..a", false},
      {"com.1a", false},
      {"_com.a", false},
      {"com.a&referrer=x", false},
      {"com.a/../../b", false},
      {"com.a b", false},
      {"javascript:alert(1)", false},
      {"http://evil.example/x", false},
      {"com.a\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StoreLink::isPackageName(c.name), c.valid) << c.name;
    const std::optional<std::string> address = StoreLink::detailsAddress(c.name);
    EXPECT_EQ(address.has_value(), c.valid) << c.name;
    // Dereferenced only when present, so a wrong refusal is reported above without reading an
    // empty optional.
    if (address) {
      EXPECT_EQ(*address, std::string("market://details?id=") + c.name);
    }
  }
}

}  // namespace
