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
    int width, height;
    Shape shape;
    int columns, rows;
    Colour first;
    std::vector<std::string> labels;
  };
  // clang-format off
  const Case cases[] = {
      {"button with label", "home.png 100x100 circle #4a90d9 Home",
       "home.png", 100, 100, Shape::Circle, 1, 1, {0x4a, 0x90, 0xd9, 255}, {"Home"}},
      {"label defaults to the file's stem", "levelupNumebrs/lev-3.png 120x120 round #FF8800",
       "levelupNumebrs/lev-3.png", 120, 120, Shape::Round, 1, 1, {255, 0x88, 0, 255}, {"lev-3"}},
      {"blanks inside a label are kept", "a/popup.png  300x180\tround #ffffff   Hello  Emma! ",
       "a/popup.png", 300, 180, Shape::Round, 1, 1, {255, 255, 255, 255}, {"Hello  Emma!"}},
      {"dash draws no label", "phone.png 324x670 rect #000000 -",
       "phone.png", 324, 670, Shape::Rect, 1, 1, {0, 0, 0, 255}, {""}},
      {"colour with alpha", "ghost.png 8x9 transparent #11223344",
       "ghost.png", 8, 9, Shape::Transparent, 1, 1, {0x11, 0x22, 0x33, 0x44}, {"ghost"}},
      {"plain fill has no label", "black.png 64x64 plain #000000",
       "black.png", 64, 64, Shape::Plain, 1, 1, {0, 0, 0, 255}, {""}},
      {"soft particle", "particles/spark.png 32x32 soft #ffffff",
       "particles/spark.png", 32, 32, Shape::Soft, 1, 1, {255, 255, 255, 255}, {""}},
      {"grid with a label per tile", "exit.png 200x200 grid:2x2 #e07a5f Yes|No | - |Close",
       "exit.png", 200, 200, Shape::Grid, 2, 2, {0xe0, 0x7a, 0x5f, 255},
       {"Yes", "No", "", "Close"}},
      {"grid labels default to numbered stems", "thumbs.png 240x120 grid:2x1 #ff0000,#00ff00",
       "thumbs.png", 240, 120, Shape::Grid, 2, 1, {255, 0, 0, 255}, {"thumbs 1", "thumbs 2"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArtManifest manifest = ArtManifest::parse(c.text);
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors[0].message;
    ASSERT_EQ(manifest.pictures.size(), 1u);
    const PictureEntry& p = manifest.pictures[0];
    EXPECT_EQ(p.name, c.file);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.shape, c.shape);
    EXPECT_EQ(p.columns, c.columns);
    EXPECT_EQ(p.rows, c.rows);
    EXPECT_EQ(p.colours.size(), static_cast<std::size_t>(c.columns * c.rows));
    EXPECT_EQ(p.colours[0], c.first);
    EXPECT_EQ(p.labels, c.labels);
  }
}

TEST(ArtManifestTest, GridWithOneColourGivesEveryTileItsOwn) {
  ArtManifest manifest = ArtManifest::parse("thumbs.png 240x240 grid:2x2 #4a90d9");
  ASSERT_EQ(manifest.pictures.size(), 1u);
  const std::vector<Colour>& colours = manifest.pictures[0].colours;
  ASSERT_EQ(colours.size(), 4u);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (std::size_t j = i + 1; j < colours.size(); ++j) {
      EXPECT_FALSE(colours[i] == colours[j]) << "tiles " << i << " and " << j;
    }
  }
}

TEST(ArtManifestTest, RejectsBadLinesWithTheReason) {
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"too few fields", "home.png 100x100 circle", "field"},
      {"not a png", "home.jpg 10x10 rect #000000", "must end in .png"},
      {"only an extension", ".png 10x10 rect #000000", "must end in .png"},
      {"climbs out of the pack", "../home.png 10x10 rect #000000", "'..'"},
      {"absolute path", "/misc/home.png 10x10 rect #000000", "empty"},
      {"doubled slash", "misc//home.png 10x10 rect #000000", "empty"},
      {"odd character", "home$.png 10x10 rect #000000", "only letters"},
      {"size without height", "home.png 100x rect #000000", "size '100x'"},
      {"zero side", "home.png 0x10 rect #000000", "size"},
      {"side too large", "home.png 5000x10 rect #000000", "4096"},
      {"size not a number", "home.png wide rect #000000", "size"},
      {"unknown shape", "home.png 10x10 squre #000000", "unknown shape 'squre'"},
      {"short colour", "home.png 10x10 rect #12345", "colour '#12345'"},
      {"colour by name", "home.png 10x10 rect red", "colour 'red'"},
      {"colour not hex", "home.png 10x10 rect #gg0000", "colour"},
      {"grid of one tile", "t.png 10x10 grid:1x1 #000000", "grid"},
      {"grid too large to count", "t.png 10x10 grid:100000x100000 #000000", "at most 64"},
      {"grid not dividing the size", "t.png 100x100 grid:3x3 #000000", "whole tiles"},
      {"colour count not matching tiles", "t.png 20x20 grid:2x2 #000000,#ffffff",
       "2 colours for 4"},
      {"label count not matching tiles", "t.png 20x20 grid:2x2 #000000 a|b|c", "3 labels for 4"},
      {"label on a plain fill", "black.png 8x8 plain #000000 Black", "draws no label"},
      {"label on a particle", "p.png 8x8 soft #ffffff Spark", "draws no label"},
      {"semicolon", "home.png 10x10 rect #000000 Home;Away", "';'"},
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
      "home.png 100x100 circle #4a90d9 Home\r\n"
      "   # an indented comment\n"
      "next.png 100x rect #000000\n"
      "save.png 100x100 circle #9b59b6\n"
      "home.png 50x50 rect #000000\n"
      "last.png 1x1 plain #ffffff";  // no final newline
  ArtManifest manifest = ArtManifest::parse(text);
  ASSERT_EQ(manifest.pictures.size(), 3u);
  EXPECT_EQ(manifest.pictures[0].labels, std::vector<std::string>{"Home"});
  EXPECT_EQ(manifest.pictures[0].line, 3);
  EXPECT_EQ(manifest.pictures[1].name, "save.png");
  EXPECT_EQ(manifest.pictures[2].line, 8);
  ASSERT_EQ(manifest.errors.size(), 2u);
  EXPECT_EQ(manifest.errors[0].line, 5);
  EXPECT_EQ(manifest.errors[1].line, 7);
  EXPECT_NE(manifest.errors[1].message.find("listed twice"), std::string::npos);
}

TEST(ArtManifestTest, MissingFileIsOneError) {
  ArtManifest manifest = ArtManifest::load("/nonexistent/shared.art");
  EXPECT_TRUE(manifest.pictures.empty());
  ASSERT_EQ(manifest.errors.size(), 1u);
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
  EXPECT_EQ(good.sounds[0].recipe, (std::vector<std::string>{"sine", "261.63", "sine", "mix",
                                                             "329.63", "tremolo", "0.25", "60"}));
  EXPECT_EQ(good.sounds[0].line, 2);
  EXPECT_DOUBLE_EQ(good.sounds[1].seconds, 0.12);

  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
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
    ASSERT_EQ(manifest.errors.size(), 1u);
    EXPECT_NE(manifest.errors[0].message.find(c.reason), std::string::npos)
        << manifest.errors[0].message;
  }
}

}  // namespace
}  // namespace gv::artgen
