/*
 * Checks both directions of an input recording: InputRecorder writes a run's input as a script,
 * and the script's header and commands are read back. Header lines are comments to the script
 * itself, and headerOptions and headerStore take them into account just up to the first command.
 * The main test records on known frames, compares the text while the recorder is still open, then
 * ends the recording and feeds the file to gv::Script::parse to compare commands, frame count and
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "InputRecorder.h"
#include "TempFolder.h"
#include "gv/host/Script.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A recording's options line is the only place a script sets options; it may set only
// what decides how the game starts, and each value passes the command line's own checks.
TEST(InputRecorderTest, HeaderOptionsFromTheCommentsBeforeTheFirstCommand) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<std::string> options;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"a recording's header",
       "# A recording\n# options: --seed 42 --start GamePlaySceneSpa --window 640x960 "
       "--ad-close never --banner-height 96\nwait 1\n",
       {"--seed", "42", "--start", "GamePlaySceneSpa", "--window", "640x960", "--ad-close", "never",
        "--banner-height", "96"},
       ""},
      {"a script without one", "# a tour\nwait 1\ntap 1 2\n", {}, ""},
      {"the demo flag",
       "\n  # options: --demo --window 540x960\n",
       {"--demo", "--window", "540x960"},
       ""},
      {"after the first command it is a comment", "wait 1\n# options: --writable /tmp\n", {}, ""},
      {"a path option",
       "# options: --seed 1\n# options: --writable /tmp/x\n",
       {},
       "line 2: --writable is not an option a script may set"},
      {"an output option",
       "# options: --trace /etc/passwd\n",
       {},
       "line 1: --trace is not an option a script may set"},
      {"a bad value", "# options: --seed many\n", {}, "line 1: --seed: not a whole number: many"},
      {"a missing value", "# options: --window\n", {}, "line 1: --window needs a value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> options;
    std::string error;
    const bool ok = InputRecorder::headerOptions(c.text, options, error);
    EXPECT_EQ(ok, std::string(c.error).empty());
    EXPECT_EQ(error, c.error);
    // After a refusal the contents of the list are left open, so callers must look at the result
    // before using it.
    if (ok) {
      EXPECT_EQ(options, c.options);
    }
  }
}

// Waits count whole frames, each input names the frame the game sees it on, points read
// back as the very floats recorded, and every line is on disk as soon as it is written.
TEST(InputRecorderTest, WritesAScriptTheRunnerReadsBackFrameForFrame) {
  const gv::test::TempFolder folder("gv-record");
  const fs::path path = folder / "found.script";
  {
    InputRecorder recorder;
    RunOptions options;
    options.seed = 5;
    options.startScreen = "GamePlaySceneSpa";
    // An empty adCloseAfter has to appear in the header as "--ad-close never", so that a replay
    // does not fall back to a default.
    options.java.adCloseAfter.reset();
    options.promoUrl = "http://127.0.0.1:8123";
    ASSERT_TRUE(recorder.open(path.string(), options, {640, 960}, 1.0 / 30));
    // Neither number has an exact binary form. The text must carry enough digits to give back the
    // same float, which the exact comparisons at the end rely on.
    const gv::Vec2 odd{123.456f, 0.1f};
    recorder.down(0, odd);
    recorder.move(0, {200, 300});
    recorder.up(45, {200.5f, 300.25f});
    recorder.background(45);
    recorder.foreground(45);
    // Frames count from 0 here and from 1 in the script's notes. From frame 45 to 1000000 there
    // are 999955 frames, or 33331.8333 seconds at 30 a second, a value that has to be rounded in
    // the text.
    recorder.back(1000000);
    recorder.java(1000000, "returnFromBanner", R"({"bundleid": "#48"})");
    const std::string written = readFile(path);  // before the recorder closes
    // Takes everything from the first wait on, so the header must not contain that word. If it is
    // missing altogether, substr throws and the test fails there.
    const std::string body = written.substr(written.find("wait"));
    EXPECT_EQ(body,
              "wait 1.5\n"
              "up 200.5 300.25  # frame 46\n"
              "background  # frame 46\n"
              "foreground  # frame 46\n"
              "wait 33331.8333\n"
              "back  # frame 1000001\n"
              "java returnFromBanner {\"bundleid\": \"#48\"}\n");
    EXPECT_NE(written.find("# options: --seed 5 --start GamePlaySceneSpa --window 640x960 "
                           "--ad-close never\n# this run's promotion server, for the replay to "
                           "name too: --promo-url http://127.0.0.1:8123\n"
                           "down 123.456 0.1  # frame 1\nmove 200 300  # frame 1\n"),
              std::string::npos)
        << written;
    // Adds the closing wait of 30 frames, without which a replay would stop at the last input.
    recorder.end(1000030);

    std::optional<gv::ScriptError> error;
    const gv::Script script = gv::Script::parse(readFile(path), error);
    ASSERT_FALSE(error) << error->message;
    using Kind = gv::ScriptCommand::Kind;
    std::vector<Kind> kinds;
    double frames = 0;
    for (const gv::ScriptCommand& command : script.commands()) {
      kinds.push_back(command.kind);
      // Rounding each wait by itself undoes the shortened decimals: 33331.8333 * 30 is 999954.999,
      // which becomes 999955. The sum is then 45 + 999955 + 30 = 1000030.
      if (command.kind == Kind::Wait) frames += std::round(command.numbers[0] * 30);
    }
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Down, Kind::Move, Kind::Wait, Kind::Up,
                                        Kind::Background, Kind::Foreground, Kind::Wait, Kind::Back,
                                        Kind::Java, Kind::Wait}));
    EXPECT_EQ(frames, 1000030);
    const gv::Vec2 read = script.commands()[0].points[0].at;
    EXPECT_EQ(read.x, odd.x);
    EXPECT_EQ(read.y, odd.y);
    // The '#' inside the JSON must survive as text and not start a comment.
    EXPECT_EQ(script.commands()[8].text, R"({"bundleid": "#48"})");
  }
}

// A store line after the first command counts as absent, and absence is an empty string, not an
// error.
TEST(InputRecorderTest, HeaderStoreIsTheStoreLineBeforeTheFirstCommand) {
  EXPECT_EQ(InputRecorder::headerStore("# a\n# store: {\"k\":1}\nwait 1\n"), "{\"k\":1}");
  EXPECT_EQ(InputRecorder::headerStore("# a\nwait 1\n# store: {\"k\":1}\n"), "");
  EXPECT_EQ(InputRecorder::headerStore("wait 1\n"), "");
}

TEST(InputRecorderTest, AFileThatCannotBeMadeIsRefused) {
  InputRecorder recorder;
  EXPECT_FALSE(
      recorder.open("/nonexistent-folder/recording.script", RunOptions(), {640, 960}, 1.0 / 30));
  EXPECT_FALSE(recorder.isOpen());
  recorder.down(0, {1, 2});  // writes nothing, and does not crash
}

}  // namespace
