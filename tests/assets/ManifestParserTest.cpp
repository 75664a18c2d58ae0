/*
 * Feeds short manifest texts, held as string literals, to the parsers for pictures, sounds and
 * voice lines, and compares the entries and errors they return. A parse result carries both lists
 * at once, so a bad line costs its own entry while the good lines around it stay usable. The tests
 * for bad lines walk tables of cases, and each case must raise exactly one error whose message
 * contains a given fragment. Loading from a path that does not exist must report through the same
 * error list. Sizes are asserted before a list is indexed, so a failed parse ends the test instead
 * of reading past the end.
 */
#include <gtest/gtest.h>

#include "ArtManifest.h"
#include "SoundManifest.h"
#include "VoiceTable.h"

namespace gv::artgen {
namespace {

TEST(ArtManifestTest, ReadsGoodLines) {
  struct Case {
    const char* name;
    const char* text;
    const char* file;
    // Expected from source(), which is worked out from the name and not written in the manifest:
    // just the last extension changes, so "a/tree.v2.png" gives "a/tree.v2.svg" and the inner dot
    // stays.
    const char* source;
    int width, height;
    bool plain;
  };
  // Blanks before and after a line, and a tab between its fields, must not end up in the name or
  // the size.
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
    // The streamed message is evaluated only when the assertion fails, so errors[0] is not read
    // from an empty list.
    ASSERT_TRUE(manifest.errors.empty()) << manifest.errors[0].message;
    ASSERT_EQ(manifest.pictures.size(), 1u);
    const PictureEntry& p = manifest.pictures[0];
    EXPECT_EQ(p.name, c.file);
    EXPECT_EQ(p.source(), c.source);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    EXPECT_EQ(p.plain, c.plain);
  }
}

TEST(ArtManifestTest, RejectsBadLinesWithTheReason) {
  struct Case {
    const char* name;
    const char* text;
    // A fragment of the message, not the whole of it: the wording around it may change, but these
    // words must stay or the case fails.
    const char* reason;
  };
  // The fragments tell apart checks that could hide one another. ".png" does end in .png but has
  // no name before it; a leading slash and a doubled one are both refused for an empty part of the
  // path; 5000 is a well-formed number and fails for being over 4096.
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
    // One mistake gives one message: a line refused for its name must not be reported again for
    // another field.
    ASSERT_EQ(manifest.errors.size(), 1u);
    EXPECT_EQ(manifest.errors[0].line, 1);
    EXPECT_NE(manifest.errors[0].message.find(c.reason), std::string::npos)
        << manifest.errors[0].message;
  }
}

// Comments and blank lines produce nothing but still count, and both \r\n and \n end a line. Of
// the eight lines, 3, 6 and 8 give pictures and 5 and 7 give errors.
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
  EXPECT_EQ(manifest.errors[1].line, 7);
  EXPECT_NE(manifest.errors[1].message.find("listed twice"), std::string::npos);
}

TEST(ArtManifestTest, MissingFileIsOneError) {
  ArtManifest manifest = ArtManifest::load("/nonexistent/shared.art");
  EXPECT_TRUE(manifest.pictures.empty());
  ASSERT_EQ(manifest.errors.size(), 1u);
  // Lines count from 1, so 0 marks an error that belongs to the file as a whole.
  EXPECT_EQ(manifest.errors[0].line, 0);
}

TEST(SoundManifestTest, ReadsGoodLinesAndRejectsBadOnes) {
  // The second length, ".12", has no digit before its point and is still valid.
  SoundManifest good = SoundManifest::parse(
      "# music\n"
      "bg.mp3   8.0  sine 261.63 sine mix 329.63 tremolo 0.25 60\n"
      "sounds/sel_0.mp3 .12 sine 1500:1000\n");
  ASSERT_TRUE(good.errors.empty()) << good.errors[0].message;
  ASSERT_EQ(good.sounds.size(), 2u);
  EXPECT_EQ(good.sounds[0].name, "bg.mp3");
  EXPECT_DOUBLE_EQ(good.sounds[0].seconds, 8.0);
  // The recipe is kept as plain words in their order, numbers included; the parser does not turn
  // them into values here.
  EXPECT_EQ(good.sounds[0].recipe, (std::vector<std::string>{"sine", "261.63", "sine", "mix",
                                                             "329.63", "tremolo", "0.25", "60"}));
  EXPECT_EQ(good.sounds[0].line, 2);
  EXPECT_DOUBLE_EQ(good.sounds[1].seconds, 0.12);

  struct Case {
    const char* name;
    const char* text;
    const char* reason;
  };
  // Lengths are refused for their form as well as their range: 1e1 would be 10 seconds, within the
  // limit of 30, but an exponent is not accepted, and a lone point has no digits.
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
      {"tune without its file", "bg.mp3 16 tune", "tune FILE.abc"},
      {"tune not in ABC", "bg.mp3 16 tune music/bg.mid", "must end in .abc"},
      {"tune outside the sources", "bg.mp3 16 tune ../bg.abc", "'..'"},
      {"tune with a stray word", "bg.mp3 16 tune music/bg.abc twice", "tune FILE.abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundManifest manifest = SoundManifest::parse(c.text);
    // The "listed twice" case begins with a good line, so this loop does not demand an empty sound
    // list as the picture test does.
    ASSERT_EQ(manifest.errors.size(), 1u);
    EXPECT_NE(manifest.errors[0].message.find(c.reason), std::string::npos)
        << manifest.errors[0].message;
  }
}

// A tune fills `tune` and leaves `recipe` empty. The sound pack's tests sort music from effects by
// whether `tune` is empty, so the two forms must not mix.
TEST(SoundManifestTest, ReadsTunesOnceOrLooped) {
  SoundManifest manifest = SoundManifest::parse(
      "cheer.mp3 1.5 tune music/cheer.abc\n"
      "bg.mp3 16 tune music/bg.abc loop\n");
  ASSERT_TRUE(manifest.errors.empty()) << manifest.errors[0].message;
  ASSERT_EQ(manifest.sounds.size(), 2u);
  EXPECT_EQ(manifest.sounds[0].tune, "music/cheer.abc");
  EXPECT_FALSE(manifest.sounds[0].loop);
  EXPECT_TRUE(manifest.sounds[0].recipe.empty()) << "a tune is not a synth recipe";
  EXPECT_EQ(manifest.sounds[1].tune, "music/bg.abc");
  EXPECT_TRUE(manifest.sounds[1].loop);
}

TEST(VoiceTableTest, ReadsSpeakersAndLines) {
  // Both voice lines come before the speakers they name, so a speaker can be looked up only once
  // the whole text has been read.
  VoiceTable table = VoiceTable::parse(
      "# who says what\n"
      "proposal/s-hello-emma.mp3  groom  shows=proposal/popup1.png  Hello Emma!\n"
      "s-fast.mp3  bride  tempo=1.2  Let's go,   quickly!\n"
      "speaker bride  voice_cmu_us_slt_arctic_hts  pitch=-30\n"
      "speaker groom  voice_kal_diphone  f0=110  tempo=0.9  pitch=+50\n");
  ASSERT_TRUE(table.errors.empty()) << table.errors[0].message;
  ASSERT_EQ(table.lines.size(), 2u);
  const VoiceLine& hello = table.lines[0];
  EXPECT_EQ(hello.name, "proposal/s-hello-emma.mp3");
  EXPECT_EQ(hello.speaker, "groom");
  EXPECT_EQ(hello.shows, "proposal/popup1.png");
  EXPECT_EQ(hello.words, "Hello Emma!");
  // No tempo was given on this line, so it reads as 1.0; the groom's own 0.9 is not folded into
  // it.
  EXPECT_DOUBLE_EQ(hello.tempo, 1.0);
  EXPECT_EQ(hello.line, 2);
  EXPECT_DOUBLE_EQ(table.lines[1].tempo, 1.2);
  // The run of three blanks inside the words shrinks to one.
  EXPECT_EQ(table.lines[1].words, "Let's go, quickly!");

  const Speaker* bride = table.speaker("bride");
  ASSERT_NE(bride, nullptr);
  EXPECT_EQ(bride->voice, "voice_cmu_us_slt_arctic_hts");
  EXPECT_EQ(bride->pitchCents, -30);
  // An f0 left out reads as 0, which a written value cannot be confused with: even 9 is refused as
  // out of range.
  EXPECT_EQ(bride->f0, 0);
  const Speaker* groom = table.speaker("groom");
  ASSERT_NE(groom, nullptr);
  EXPECT_EQ(groom->f0, 110);
  EXPECT_EQ(groom->pitchCents, 50);
  EXPECT_DOUBLE_EQ(groom->tempo, 0.9);
  // Compares addresses: the lookup returns a pointer to the table's own element, not to a copy, so
  // it must not outlive the table.
  EXPECT_EQ(table.voiceLine("s-fast.mp3"), &table.lines[1]);
}

TEST(VoiceTableTest, RejectsBadLinesWithTheReason) {
  // Goes before the text of each case, so lines spoken by "bride" have a known speaker and fail
  // for the tested reason alone. It also gives "defined twice" its first definition.
  const char* speaker = "speaker bride voice_cmu_us_slt_arctic_hts\n";
  struct Case {
    const char* name;
    const char* text;
    const char* reason;
    int line = 2;
  };
  // An option is not counted as speech, so a line with just tempo=1.1 after the speaker has no
  // words. "unknown speaker" here is the start of a complaint about a speaker's option; a missing
  // speaker is reported as "no speaker 'uncle'".
  const Case cases[] = {
      {"no words", "a.mp3 bride", "no words"},
      {"only options", "a.mp3 bride tempo=1.1", "no words"},
      {"not an mp3", "a.wav bride Hello!", "must end in .mp3"},
      {"outside the pack", "../a.mp3 bride Hello!", "'..'"},
      {"unknown speaker", "a.mp3 uncle Hello!", "no speaker 'uncle'"},
      {"tempo too fast", "a.mp3 bride tempo=3 Hello!", "tempo '3'"},
      {"tempo not a number", "a.mp3 bride tempo=fast Hello!", "tempo 'fast'"},
      {"pop-up not a picture", "a.mp3 bride shows=popup.svg Hello!", "must end in .png"},
      {"unknown option", "a.mp3 bride volume=2 Hello!", "unknown line option 'volume'"},
      {"markup in the words", "a.mp3 bride Hello <b>Emma</b>", "not speech"},
      {"a quote that would end festival's text", "a.mp3 bride Say \"hi\"", "not speech"},
      {"semicolon", "a.mp3 bride Hi; bye", "not speech"},
      {"listed twice", "a.mp3 bride Hi!\na.mp3 bride Bye!", "listed twice", 3},
      {"speaker without a voice", "speaker uncle", "expected 'speaker"},
      {"not a festival voice", "speaker uncle espeak", "not a festival voice"},
      {"a voice that would end its expression", "speaker uncle voice_kal)(quit", "only a-z"},
      {"f0 out of range", "speaker uncle voice_kal_diphone f0=9", "f0 '9'"},
      {"pitch out of range", "speaker uncle voice_kal_diphone pitch=+2000", "pitch '+2000'"},
      {"unknown speaker option", "speaker uncle voice_kal_diphone loud=1", "unknown speaker"},
      {"speaker defined twice", "speaker bride voice_kal_diphone", "defined twice"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VoiceTable table = VoiceTable::parse(std::string(speaker) + c.text);
    ASSERT_EQ(table.errors.size(), 1u);
    EXPECT_EQ(table.errors[0].line, c.line);
    EXPECT_NE(table.errors[0].message.find(c.reason), std::string::npos) << table.errors[0].message;
  }
}

TEST(VoiceTableTest, MissingFileIsOneError) {
  VoiceTable table = VoiceTable::load("/nonexistent/voices.lines");
  EXPECT_TRUE(table.lines.empty());
  ASSERT_EQ(table.errors.size(), 1u);
  EXPECT_EQ(table.errors[0].line, 0);
}

}  // namespace
}  // namespace gv::artgen
