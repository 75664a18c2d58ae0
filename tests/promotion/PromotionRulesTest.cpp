/*
 * Runs PromotionRules::parse over two tables, one of texts it must accept and one of texts it must
 * refuse. Each accepted text is split at '|' into fields, and a field's value is what follows its
 * last '=', or the whole field when it has none, so "c=u=v=7" gives 7. A refused text must give
 * back no rules and a reason on one line. Both loops print the row's name with each check, as all
 * rows share the same lines.
 */
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "bridge/PromotionRules.h"

namespace {

TEST(PromotionRules, TextsGiveTheirSwitchesNumbersListAndAddresses) {
  struct Case {
    const char* name;
    std::string text;
    // Only the exact text "on" counts as true: "On", "on " and "no" all read as false.
    bool first, second;
    // Empty when the field does not start with a number: "abc" and "" give nullopt, while "+12abc"
    // gives 12 and 99999999999 is held to INT_MAX.
    std::optional<int> useCase, load, show;
    // Four slots whatever the list's length: "w" leaves three empty strings, and "a,b,c,d,e,f"
    // keeps a to d.
    std::array<std::string, 4> promoted;
    std::string thumbnail, package, image;
  };
  const Case cases[] = {
      {"the example",
       "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k|i=",
       true,
       false,
       3,
       5,
       1,
       {"w", "x", "y", "z"},
       "",
       "k",
       ""},
      {"three = in one field",
       "a=on|b=on|c=u=v=7|d=5|e=1|f=w,x,y,z|g=|h=k|i=",
       true,
       true,
       7,
       5,
       1,
       {"w", "x", "y", "z"},
       "",
       "k",
       ""},
      {"an address with =",
       "a=no|b=on|c=3|d=5|e=1|f=w|u=IMAGE?size=2|h=k|i=http://h/p?q=1",
       false,
       true,
       3,
       5,
       1,
       {"w", "", "", ""},
       "2",
       "k",
       "1"},
      {"fields without =",
       "on|on|4|6|2|p,q,r,s|t|com.x.y|http://h/i.png",
       true,
       true,
       4,
       6,
       2,
       {"p", "q", "r", "s"},
       "t",
       "com.x.y",
       "http://h/i.png"},
      {"more fields and list entries",
       "a=on|b=on|c=1|d=2|e=3|f=a,b,c,d,e,f|g=G|h=H|i=I|j=J|k=K",
       true,
       true,
       1,
       2,
       3,
       {"a", "b", "c", "d"},
       "G",
       "H",
       "I"},
      {"numbers read as a C conversion does",
       "a=On|b=on |c= -4|d=+12abc|e=abc|f=|g=|h=|i=",
       false,
       false,
       -4,
       12,
       std::nullopt,
       {"", "", "", ""},
       "",
       "",
       ""},
      {"numbers held to int",
       "a|b|c=99999999999|d=-99999999999|e=|f|g|h|i",
       false,
       false,
       INT_MAX,
       INT_MIN,
       std::nullopt,
       {"f", "", "", ""},
       "g",
       "h",
       "i"},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<PromotionRules> rules = PromotionRules::parse(c.text, &problem);
    // Stops the test here on a refused text, since the checks below dereference the optional.
    ASSERT_TRUE(rules) << c.name << ": " << problem;
    EXPECT_EQ(rules->firstSwitch, c.first) << c.name;
    EXPECT_EQ(rules->secondSwitch, c.second) << c.name;
    EXPECT_EQ(rules->useCase, c.useCase) << c.name;
    EXPECT_EQ(rules->load, c.load) << c.name;
    EXPECT_EQ(rules->show, c.show) << c.name;
    EXPECT_EQ(rules->promoted, c.promoted) << c.name;
    EXPECT_EQ(rules->thumbnailAddress, c.thumbnail) << c.name;
    EXPECT_EQ(rules->promotedPackage, c.package) << c.name;
    EXPECT_EQ(rules->promotionImageAddress, c.image) << c.name;
  }
}

TEST(PromotionRules, WhatIsNotARulesTextFailsWithAReason) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The last text has the nine fields that the first table accepts, so its 65536 trailing spaces
  // alone must make it fail.
  const Case cases[] = {
      {"empty", ""},
      {"eight fields", "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k"},
      {"a captive portal's page", "<html><body><a href='/login'>Sign in</a></body></html>"},
      {"over 64 kB", "a=on|b=off|c=3|d=5|e=1|f=w,x,y,z|g=|h=k|i=" + std::string(65536, ' ')},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(PromotionRules::parse(c.text, &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << c.name;
  }
}

}  // namespace
