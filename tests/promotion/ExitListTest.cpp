/*
 * Feeds whole server replies to ExitList::parse and checks both outcomes: a list with four names,
 * an image address and the raw fields, or no list and a reason. The expected values follow from
 * splitting the text at commas first, with the tags then looked for inside the fields.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/ExitList.h"

namespace {

TEST(ExitList, ListsGiveFourNamesAndAnImageAddress) {
  struct Case {
    const char* name;
    std::string text;
    std::array<std::string, 4> names;
    std::string image;
    size_t fields;
  };
  // The comma cases show the split at work. An address ending in a=1,2 leaves its closing tag in a
  // fifth field, so the image is empty while the names still parse. The long text has eleven
  // fields, of which nine are kept. A missing or unclosed image is not a failure.
  const Case cases[] = {
      {"the example",
       "<ids>com.a,com.b,com.c,com.d</ids><img>IMAGE-ADDRESS</img>",
       {"com.a", "com.b", "com.c", "com.d"},
       "IMAGE-ADDRESS",
       4},
      {"xml around it",
       "<?xml version='1.0'?><list><ids>com.a,com.b,com.c,com.d</ids>\n<img>http://h/x.png</img>"
       "</list>",
       {"com.a", "com.b", "com.c", "com.d"},
       "http://h/x.png",
       4},
      {"each tag three times",
       "<ids><ids><ids>com.a,com.b,com.c,com.d</ids></ids></ids><img><img><img>A</img></img>",
       {"com.a", "com.b", "com.c", "com.d"},
       "A",
       4},
      {"no image",
       "<ids>com.a,com.b,com.c,com.d</ids>",
       {"com.a", "com.b", "com.c", "com.d"},
       "",
       4},
      {"an image never closed",
       "<ids>com.a,com.b,com.c,com.d</ids><img>http://h/x.png",
       {"com.a", "com.b", "com.c", "com.d"},
       "",
       4},
      {"more fields than nine",
       "<ids>a,b,c,d</ids><img>I</img>,5,6,7,8,9,10,11",
       {"a", "b", "c", "d"},
       "I",
       9},
      {"a comma in the address",
       "<ids>a,b,c,d</ids><img>http://h/x.png?a=1,2</img>",
       {"a", "b", "c", "d"},
       "",
       5},
  };
  for (const Case& c : cases) {
    std::string problem;
    const std::optional<ExitList> list = ExitList::parse(c.text, &problem);
    // Must stop on failure, because the checks below dereference the list.
    ASSERT_TRUE(list) << c.name << ": " << problem;
    EXPECT_EQ(list->packageNames, c.names) << c.name;
    EXPECT_EQ(list->imageAddress, c.image) << c.name;
    EXPECT_EQ(list->fields.size(), c.fields) << c.name;
  }
}

TEST(ExitList, WhatIsNotAnExitListFailsWithAReason) {
  struct Case {
    const char* name;
    std::string text;
  };
  // The closing ids tag has to come in the fourth field; with five names it lands in the fifth and
  // the text is refused. The last case is 18 characters plus 65536 spaces, so a well-formed list
  // fails on size alone.
  const Case cases[] = {
      {"empty", ""},
      {"a captive portal's page", "<html><body>Sign in, please</body></html>"},
      {"three names", "<ids>com.a,com.b,com.c</ids><img>I</img>"},
      {"no <ids>", "com.a,com.b,com.c,com.d</ids><img>I</img>"},
      {"no </ids>", "<ids>com.a,com.b,com.c,com.d<img>I</img>"},
      {"</ids> too late", "<ids>com.a,com.b,com.c,com.d,com.e</ids>"},
      {"over 64 kB", "<ids>a,b,c,d</ids>" + std::string(65536, ' ')},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a reason left by an earlier one cannot pass for this one's.
    std::string problem;
    EXPECT_FALSE(ExitList::parse(c.text, &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
}

}  // namespace
