/*
 * Checks the parser that turns script text into a list of commands, without running any of them.
 * Script::parse returns the commands and reports trouble through an optional error that holds a
 * line number and a message. A command keeps its points, its other numbers, its name and its raw
 * text apart, and the tests compare each against a table. Good lines, points given as nodes, bad
 * lines and whole scripts are covered in turn.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gv/host/Script.h"

namespace gv::test {
namespace {

using Kind = ScriptCommand::Kind;

// Every row is a script of a single line, so exactly one command must come out of it.
TEST(ScriptParser, GoodLines) {
  struct Case {
    const char* name;
    const char* line;
    Kind kind;
    std::vector<Vec2> points;
    std::vector<double> numbers;
    std::string commandName;
    std::string text;
  };
  // The limits themselves are accepted: a wait of 0, a wait of 31536000 s (365 days of 86400 s)
  // and a drag of 100000 steps. Steps left out of a drag leave numbers empty instead of filling in
  // a default. A '#' after a java name opens a comment, but once the JSON has begun it belongs to
  // the text.
  const Case cases[] = {
      {"wait", "wait 1.5", Kind::Wait, {}, {1.5}, "", ""},
      {"wait of zero", "wait 0", Kind::Wait, {}, {0}, "", ""},
      {"a wait of a simulated year", "wait 31536000", Kind::Wait, {}, {31536000}, "", ""},
      {"tap", "tap 320 480", Kind::Tap, {{320, 480}}, {}, "", ""},
      {"negative and fractional coordinates",
       "tap -10.5 0.25",
       Kind::Tap,
       {{-10.5f, 0.25f}},
       {},
       "",
       ""},
      {"down", "down 1 2", Kind::Down, {{1, 2}}, {}, "", ""},
      {"move", "move 3 4", Kind::Move, {{3, 4}}, {}, "", ""},
      {"up", "up 5 6", Kind::Up, {{5, 6}}, {}, "", ""},
      {"drag", "drag 100 200 300 400", Kind::Drag, {{100, 200}, {300, 400}}, {}, "", ""},
      {"the most drag steps",
       "drag 1 2 3 4 100000",
       Kind::Drag,
       {{1, 2}, {3, 4}},
       {100000},
       "",
       ""},
      {"drag with steps",
       "drag 100 200 300 400 12",
       Kind::Drag,
       {{100, 200}, {300, 400}},
       {12},
       "",
       ""},
      {"back", "back", Kind::Back, {}, {}, "", ""},
      {"background", "background", Kind::Background, {}, {}, "", ""},
      {"foreground", "foreground # restored", Kind::Foreground, {}, {}, "", ""},
      {"java without parameters", "java bannerHeight", Kind::Java, {}, {}, "bannerHeight", ""},
      {"java keeps its JSON whole, '#' included",
       R"(java setHeight {"h": 90, "tag": "#1"})",
       Kind::Java,
       {},
       {},
       "setHeight",
       R"({"h": 90, "tag": "#1"})"},
      {"a comment after a java name",
       "java returnFromAD # ad closed",
       Kind::Java,
       {},
       {},
       "returnFromAD",
       ""},
      {"shot", "shot menu-open", Kind::Shot, {}, {}, "menu-open", ""},
      {"spaces and tabs around", "  \ttap   1\t2  \r", Kind::Tap, {{1, 2}}, {}, "", ""},
      {"a comment after the numbers", "tap 1 2 # the play button", Kind::Tap, {{1, 2}}, {}, "", ""},
      {"a comment after back", "back # open the exit dialog", Kind::Back, {}, {}, "", ""},
      {"a comment after a shot", "shot menu # before play", Kind::Shot, {}, {}, "menu", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptError> error;
    const Script script = Script::parse(c.line, error);
    // The message is read only when the check fails, which is when the error holds a value.
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(script.commands().size(), 1u);
    const ScriptCommand& command = script.commands()[0];
    EXPECT_EQ(command.kind, c.kind);
    ASSERT_EQ(command.points.size(), c.points.size());
    for (size_t i = 0; i < c.points.size(); ++i) {
      // A point given as X Y must not carry a node path.
      EXPECT_FALSE(command.points[i].node);
      // Exact comparison works here because the coordinates, such as -10.5 and 0.25, have exact
      // float values.
      EXPECT_EQ(command.points[i].at.x, c.points[i].x);
      EXPECT_EQ(command.points[i].at.y, c.points[i].y);
    }
    // Only numbers that are not coordinates end up here: the seconds of a wait or the steps of a
    // drag.
    EXPECT_EQ(command.numbers, c.numbers);
    EXPECT_EQ(command.name, c.commandName);
    EXPECT_EQ(command.text, c.text);
    // Lines count from 1, not 0.
    EXPECT_EQ(command.line, 1);
  }
}

// A point is X Y or @PATH, in any place a command takes one; '#' inside a path is a tag,
// not a comment.
TEST(ScriptParser, NodesStandForPoints) {
  struct Case {
    const char* name;
    const char* line;
    Kind kind;
    std::vector<const char*> nodes;  // per point: the path, or null for X Y
    std::vector<double> numbers;
  };
  // A '#' standing as its own word opens a comment, as in "tap @btn1 # the book", while the one in
  // "@grid/#4" is part of the path. Either end of a drag may be a node, and steps may follow both
  // forms.
  const Case cases[] = {
      {"tap a node", "tap @btn0", Kind::Tap, {"btn0"}, {}},
      {"down, move and up", "down @ani6/grid/up", Kind::Down, {"ani6/grid/up"}, {}},
      {"move", "move @grid/#4", Kind::Move, {"grid/#4"}, {}},
      {"up", "up @#12", Kind::Up, {"#12"}, {}},
      {"drag from node to node with steps",
       "drag @eatable0 @girl1/full/lower/upper/face 40",
       Kind::Drag,
       {"eatable0", "girl1/full/lower/upper/face"},
       {40}},
      {"drag from a node to a place", "drag @tool 300 400", Kind::Drag, {"tool", nullptr}, {}},
      {"drag from a place to a node", "drag 10 20 @bin 3", Kind::Drag, {nullptr, "bin"}, {3}},
      {"a comment after a node", "tap @btn1 # the book", Kind::Tap, {"btn1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptError> error;
    const Script script = Script::parse(c.line, error);
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(script.commands().size(), 1u);
    const ScriptCommand& command = script.commands()[0];
    EXPECT_EQ(command.kind, c.kind);
    // Checked with ASSERT because the loop below indexes points by the row's count and would run
    // past the end of a shorter list.
    ASSERT_EQ(command.points.size(), c.nodes.size());
    for (size_t i = 0; i < c.nodes.size(); ++i) {
      if (c.nodes[i] == nullptr) {
        EXPECT_FALSE(command.points[i].node) << "point " << i;
      } else {
        ASSERT_TRUE(command.points[i].node) << "point " << i;
        // The '@' marks a node in the script and is not part of the path's text.
        EXPECT_EQ(command.points[i].node->text(), c.nodes[i]);
      }
    }
    EXPECT_EQ(command.numbers, c.numbers);
  }
  std::optional<ScriptError> error;
  // The table only says that a point has no node, so this looks at the coordinates beside a node:
  // the second point has to be read from the words after @tool.
  const Script mixed = Script::parse("drag @tool 300 400", error);
  ASSERT_FALSE(error);
  EXPECT_EQ(mixed.commands()[0].points[1].at.x, 300);
  EXPECT_EQ(mixed.commands()[0].points[1].at.y, 400);
}

TEST(ScriptParser, BadLinesNameTheLine) {
  struct Case {
    const char* name;
    const char* line;
    const char* message;
  };
  // A line of plain numbers with the wrong count is told how many were wanted and how many came,
  // while a tap or drag that mixes in '@' gets a usage text, since its word count varies. A wait
  // takes no point, so '@btn0' is just a bad number there. Words such as inf and nan are refused
  // although C's strtod reads them, and so is 1e999, which overflows a double. Drag steps of 1e12
  // would not fit an int and must fail the range check. Shot names may not lead to another folder.
  const Case cases[] = {
      {"unknown command", "jump 1 2", "line 1: unknown command 'jump'"},
      {"commands are lower case", "TAP 1 2", "line 1: unknown command 'TAP'"},
      {"a word for a number", "tap one 2", "line 1: tap: not a number: 'one'"},
      {"a number with a tail", "tap 1px 2", "line 1: tap: not a number: '1px'"},
      {"infinity", "wait inf", "line 1: wait: not a number: 'inf'"},
      {"not a number", "tap nan 2", "line 1: tap: not a number: 'nan'"},
      {"too big to be finite", "wait 1e999", "line 1: wait: not a number: '1e999'"},
      {"too few numbers", "tap 1", "line 1: tap takes 2 numbers, got 1"},
      {"too many numbers", "move 1 2 3", "line 1: move takes 2 numbers, got 3"},
      {"wait without a duration", "wait", "line 1: wait takes 1 number, got 0"},
      {"back with a number", "back 1", "line 1: back takes 0 numbers, got 1"},
      {"background with a number", "background 2", "line 1: background takes 0 numbers, got 1"},
      {"drag short of its end", "drag 1 2 3", "line 1: drag takes 4 or 5 numbers, got 3"},
      {"negative wait", "wait -1",
       "line 1: wait needs a duration from 0 to a simulated year (31536000 s)"},
      {"a wait beyond a simulated year", "wait 1e8",
       "line 1: wait needs a duration from 0 to a simulated year (31536000 s)"},
      {"a wait a second beyond a year", "wait 31536001",
       "line 1: wait needs a duration from 0 to a simulated year (31536000 s)"},
      {"zero drag steps", "drag 0 0 10 10 0",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"fractional drag steps", "drag 0 0 10 10 2.5",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"more drag steps than an int holds", "drag 0 0 10 10 1e12",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"one drag step too many", "drag 0 0 10 10 100001",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"java without a name", "java", "line 1: java needs a name"},
      {"shot without a name", "shot", "line 1: shot needs a name"},
      {"shot with two names", "shot a b", "line 1: shot takes one name"},
      {"shot into another folder", "shot ../escape",
       "line 1: shot name must be a plain file name: '../escape'"},
      {"shot of a folder name", "shot ..", "line 1: shot name must be a plain file name: '..'"},
      {"a node for wait's seconds", "wait @btn0", "line 1: wait: not a number: '@btn0'"},
      {"a node and a stray number", "tap @btn0 5", "line 1: usage: tap X Y, or tap @PATH"},
      {"two nodes for one point", "tap @a @b", "line 1: usage: tap X Y, or tap @PATH"},
      {"half a point before a node", "drag 10 @a @b",
       "line 1: usage: drag FROM TO [STEPS], each point X Y or @PATH"},
      {"a drag with one node only", "drag @a",
       "line 1: usage: drag FROM TO [STEPS], each point X Y or @PATH"},
      {"a drag with two numbers of steps", "drag @a @b 1 2",
       "line 1: usage: drag FROM TO [STEPS], each point X Y or @PATH"},
      {"fractional steps after nodes", "drag @a @b 2.5",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"too many steps after nodes", "drag @a @b 1e12",
       "line 1: drag steps must be a whole number from 1 to 100000"},
      {"an empty path", "tap @", "line 1: tap: an empty node path"},
      {"an empty name in a path", "tap @a//b", "line 1: tap: an empty name in node path 'a//b'"},
      {"a path ending in a slash", "down @a/", "line 1: down: an empty name in node path 'a/'"},
      {"a tag that is no number", "tap @grid/#x",
       "line 1: tap: a tag must be a whole number of 0 or more: '#x' in 'grid/#x'"},
      {"a negative tag", "tap @#-1",
       "line 1: tap: a tag must be a whole number of 0 or more: '#-1' in '#-1'"},
      {"a tag without digits", "tap @a/#",
       "line 1: tap: a tag must be a whole number of 0 or more: '#' in 'a/#'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptError> error;
    // The returned script is dropped, as only the error matters here.
    Script::parse(c.line, error);
    // ASSERT stops the test here, as the next lines read through the optional.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 1);
    // Whole messages are compared, so any change of wording has to be made in the table as well.
    EXPECT_EQ(error->message, c.message);
  }
}

TEST(ScriptParser, LinesCountCommentsAndBlanksAndTheGoodOnesBeforeAnErrorAreKept) {
  const char* text =
      "# a demo run\n"
      "\n"
      "wait 1\n"
      "tap 320 480\n"
      "   # indented comment\n"
      "drag 1 2 3 4\n"
      "hop\n"
      "tap 1 2\n";
  std::optional<ScriptError> error;
  const Script script = Script::parse(text, error);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->line, 7);
  EXPECT_EQ(error->message, "line 7: unknown command 'hop'");
  ASSERT_EQ(script.commands().size(), 3u);
  EXPECT_EQ(script.commands()[0].line, 3);
  EXPECT_EQ(script.commands()[1].line, 4);
  EXPECT_EQ(script.commands()[2].line, 6);
  EXPECT_EQ(script.commands()[2].kind, Kind::Drag);
}

// A script with no text and one with only a comment and a blank line both give no commands and no
// error, so having nothing to do is not a failure.
TEST(ScriptParser, AnEmptyScriptIsGood) {
  std::optional<ScriptError> error;
  EXPECT_TRUE(Script::parse("", error).commands().empty());
  EXPECT_FALSE(error);
  EXPECT_TRUE(Script::parse("# nothing\n\n", error).commands().empty());
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace gv::test
