/*
 * Feeds short manifest texts to the picture and sound parsers and checks what lands in the two
 * lists each returns: the entries it accepted and the errors it met. Bad input comes back as data,
 * with a line number and a message, so a test reads `errors` before it trusts an entry. Most
 * checks run from tables of cases, where one row is one manifest text. Messages are matched by a
 * fragment, which leaves the rest of their wording free to change.
 */
#include <gtest/gtest.h>

#include "ArtManifest.h"
#include "SoundManifest.h"

namespace gv::artgen {
namespace {

TEST(ArtManifestTest, ReadsGoodLines) {
  struct Case {
    const char* name;
    const char* text;
    const char* file;
    const char* source;
    int width, height;
    bool plain;
  };
  // The last row pins that `source()` swaps just the final extension: "a/tree.v2.png" gives
  // "a/tree.v2.svg", with ".v2" kept.
  const Case cases[] = {
      {"picture", "home.png 100x100", "home.png", "home.svg", 100, 100, false},
      {"in a folder, blanks around", "  levelupNumebrs/lev-3.png\t120x120  ",
       "levelupNumebrs/lev-3.png", "levelupNumebrs/lev-3.svg", 120, 120, false},
      {"one colour on purpose", "black.png 64x64 plain", "black.png", "black.svg", 64, 64, true},
      {"dots in the name", "a/tree.v2.png 8x9", "a/tree.v2.png", "a/tree.v2.svg", 8, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtManifest manifest = ArtManifest::parse(c.text);
    // The message is built only when the assertion fails, so `errors[0]` is not touched while the
    // list is empty.
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors[0].message;
    // Must be an ASSERT: the next line indexes the list, and an EXPECT would carry on into an
    // empty one.
    ASSERT_EQ(manifest.pictures.size(), 1u);
    const PictureEntry& p = manifest.pictures[0];
    EXPECT_EQ(p.name, c.file);
    EXPECT_EQ(p.source(), c.source);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.plain, c.plain);
  }
}

// A bad line must give exactly one error and no picture, so a half-read entry can't slip into the
// pack.
TEST(ArtManifestTest, RejectsBadLinesWithTheReason) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  // A leading slash leaves an empty first folder name, which is why "/misc/home.png" fails for the
  // same reason as "misc//home.png".
  const Case cases[] = {
      {"no size", "home.png", "field"},
      {"not a png", "home.jpg 10x10", "must end in .png"},
      {"only an extension", ".png 10x10", "must end in .png"},
      {"climbs out of the pack", "../home.png 10x10", "'..'"},
      {"absolute path", "/misc/home.png 10x10", "empty"},
      {"doubled slash", "misc//home.png 10x10", "empty"},
      {"odd character", "home$.png 10x10", "only letters"},
      {"semicolon in the name", "home;x.png 10x10", "only letters"},
      {"size without height", "home.png 100x", "size '100x'"},
      {"zero side", "home.png 0x10", "size"},
      {"side too large", "home.png 5000x10", "4096"},
      {"size not a number", "home.png wide", "size"},
      {"an old shape line", "home.png 100x100 circle #4a90d9 Home", "unexpected 'circle'"},
      {"plain with more after it", "black.png 8x8 plain #000000", "unexpected 'plain'"},
      {"a misspelt plain", "black.png 8x8 plian", "unexpected 'plian'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtManifest manifest = ArtManifest::parse(c.text);
    EXPECT_TRUE(manifest.pictures.empty());
    ASSERT_EQ(manifest.errors.size(), 1u);
    EXPECT_EQ(manifest.errors[0].line, 1);
    EXPECT_NE(manifest.errors[0].message.find(c.reason), std::string::npos)
        << manifest.errors[0].message;
  }
}

TEST(ArtManifestTest, ReportsEveryBadLineByNumberAndKeepsTheGoodOnes) {
  const char* text =
      "# shared pictures\r\n"
      "\r\n"
      "home.png 100x100\r\n"
      "   # an indented comment\n"
      "next.png 100x\n"
      "save.png 100x100\n"
      "home.png 50x50\n"
      "last.png 1x1 plain";  // no final newline
  ArtManifest manifest = ArtManifest::parse(text);
  ASSERT_EQ(manifest.pictures.size(), 3u);
  EXPECT_EQ(manifest.pictures[0].line, 3);
  EXPECT_EQ(manifest.pictures[1].name, "save.png");
  EXPECT_EQ(manifest.pictures[2].line, 8);
  EXPECT_TRUE(manifest.pictures[2].plain);
  ASSERT_EQ(manifest.errors.size(), 2u);
  EXPECT_EQ(manifest.errors[0].line, 5);
  // The first "home.png" wins; the repeat is the error, even though its size differs.
  EXPECT_EQ(manifest.errors[1].line, 7);
  EXPECT_NE(manifest.errors[1].message.find("listed twice"), std::string::npos);
}

TEST(ArtManifestTest, MissingFileIsOneError) {
  ArtManifest manifest = ArtManifest::load("/nonexistent/shared.art");
  EXPECT_TRUE(manifest.pictures.empty());
  ASSERT_EQ(manifest.errors.size(), 1u);
  // Line numbers start at 1, so 0 marks an error that belongs to the file as a whole.
  EXPECT_EQ(manifest.errors[0].line, 0);
}

TEST(SoundManifestTest, ReadsGoodLinesAndRejectsBadOnes) {
  SoundManifest good = SoundManifest::parse(
      "# music\n"
      "bg.mp3   8.0  sine 261.63 sine mix 329.63 tremolo 0.25 60\n"
      "sounds/sel_0.mp3 .12 sine 1500:1000\n");
  ASSERT_TRUE(good.errors.empty()) << good.errors[0].message;
  ASSERT_EQ(good.sounds.size(), 2u);
  EXPECT_EQ(good.sounds[0].name, "bg.mp3");
  EXPECT_DOUBLE_EQ(good.sounds[0].seconds, 8.0);
  // The recipe stays a list of words in their written order; numbers in it are not converted.
  EXPECT_EQ(good.sounds[0].recipe, (std::vector<std::string>{"sine", "261.63", "sine", "mix",
                                                             "329.63", "tremolo", "0.25", "60"}));
  EXPECT_EQ(good.sounds[0].line, 2);
  EXPECT_DOUBLE_EQ(good.sounds[1].seconds, 0.12);

  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  // "1e1" would be 10, inside the limit of 30, so that row fails for its form and not its value.
  const Case cases[] = {
      {"no recipe", "tap.mp3 0.2", "field"},
      {"not an mp3", "tap.wav 0.2 sine 440", "must end in .mp3"},
      {"outside the pack", "../tap.mp3 0.2 sine 440", "'..'"},
      {"zero length", "tap.mp3 0 sine 440", "length '0'"},
      {"too long", "tap.mp3 31 sine 440", "30"},
      {"length with exponent", "tap.mp3 1e1 sine 440", "length"},
      {"length not a number", "tap.mp3 short sine 440", "length"},
      {"length only a point", "tap.mp3 . sine 440", "length"},
      {"semicolon", "tap.mp3 0.2 sine 440;rm", "';'"},
      {"listed twice", "tap.mp3 0.2 sine 440\ntap.mp3 0.3 sine 880", "listed twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundManifest manifest = SoundManifest::parse(c.text);
    // The "listed twice" row has two lines and its first is good, so only the errors are counted
    // here, not the sounds.
    ASSERT_EQ(manifest.errors.size(), 1u);
    EXPECT_NE(manifest.errors[0].message.find(c.reason), std::string::npos)
        << manifest.errors[0].message;
  }
}

}  // namespace
}  // namespace gv::artgen
