#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gv/host/Script.h"

namespace gv::test {
namespace {

using Kind = ScriptCommand::Kind;

TEST(ScriptParser, GoodLines) {
  struct Case {
    const char* name;
    const char* line;
    Kind kind;
    std::vector<double> numbers;
    std::string commandName;
    std::string text;
  };
  const Case cases[] = {
      {"wait", "wait 1.5", Kind::Wait, {1.5}, "", ""},
      {"wait of zero", "wait 0", Kind::Wait, {0}, "", ""},
      {"tap", "tap 320 480", Kind::Tap, {320, 480}, "", ""},
      {"negative and fractional coordinates", "tap -10.5 0.25", Kind::Tap, {-10.5, 0.25}, "", ""},
      {"down", "down 1 2", Kind::Down, {1, 2}, "", ""},
      {"move", "move 3 4", Kind::Move, {3, 4}, "", ""},
      {"up", "up 5 6", Kind::Up, {5, 6}, "", ""},
      {"drag", "drag 100 200 300 400", Kind::Drag, {100, 200, 300, 400}, "", ""},
      {"drag with steps", "drag 100 200 300 400 12", Kind::Drag, {100, 200, 300, 400, 12}, "", ""},
      {"back", "back", Kind::Back, {}, "", ""},
      {"java without parameters", "java bannerHeight", Kind::Java, {}, "bannerHeight", ""},
      {"java keeps its JSON whole, '#' included",
       R"(java setHeight {"h": 90, "tag": "#1"})",
       Kind::Java,
       {},
       "setHeight",
       R"({"h": 90, "tag": "#1"})"},
      {"a comment after a java name",
       "java returnFromAD # ad closed",
       Kind::Java,
       {},
       "returnFromAD",
       ""},
      {"shot", "shot menu-open", Kind::Shot, {}, "menu-open", ""},
      {"spaces and tabs around", "  \ttap   1\t2  \r", Kind::Tap, {1, 2}, "", ""},
      {"a comment after the numbers", "tap 1 2 # the play button", Kind::Tap, {1, 2}, "", ""},
      {"a comment after back", "back # open the exit dialog", Kind::Back, {}, "", ""},
      {"a comment after a shot", "shot menu # before play", Kind::Shot, {}, "menu", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptError> error;
    const Script script = Script::parse(c.line, error);
    ASSERT_FALSE(error) << error->message;
    ASSERT_EQ(script.commands().size(), 1u);
    const ScriptCommand& command = script.commands()[0];
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.numbers, c.numbers);
    EXPECT_EQ(command.name, c.commandName);
    EXPECT_EQ(command.text, c.text);
    EXPECT_EQ(command.line, 1);
  }
}

TEST(ScriptParser, BadLinesNameTheLine) {
  struct Case {
    const char* name;
    const char* line;
    const char* message;
  };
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
      {"drag short of its end", "drag 1 2 3", "line 1: drag takes 4 or 5 numbers, got 3"},
      {"negative wait", "wait -1", "line 1: wait needs a duration of 0 or more"},
      {"zero drag steps", "drag 0 0 10 10 0",
       "line 1: drag steps must be a whole number of 1 or more"},
      {"fractional drag steps", "drag 0 0 10 10 2.5",
       "line 1: drag steps must be a whole number of 1 or more"},
      {"java without a name", "java", "line 1: java needs a name"},
      {"shot without a name", "shot", "line 1: shot needs a name"},
      {"shot with two names", "shot a b", "line 1: shot takes one name"},
      {"shot into another folder", "shot ../escape",
       "line 1: shot name must be a plain file name: '../escape'"},
      {"shot of a folder name", "shot ..", "line 1: shot name must be a plain file name: '..'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<ScriptError> error;
    Script::parse(c.line, error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->line, 1);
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

TEST(ScriptParser, AnEmptyScriptIsGood) {
  std::optional<ScriptError> error;
  EXPECT_TRUE(Script::parse("", error).commands().empty());
  EXPECT_FALSE(error);
  EXPECT_TRUE(Script::parse("# nothing\n\n", error).commands().empty());
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace gv::test
