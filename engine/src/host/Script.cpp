/*
 * Turns script text into a list of commands, one per line, and stops at the first line that does
 * not fit. Script::parse hands each line to readCommand, which sends java and shot to readNamed
 * and looks the other words up in a table that drives readArguments. checkBounds runs last, as it
 * relies on the counts already checked. Each step returns nothing on success or a message, to
 * which parse adds the line number.
 */
#include "gv/host/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>

namespace gv {

namespace {

struct Shape {
  const char* word;
  ScriptCommand::Kind kind;
  size_t points;      // each X Y, or one @PATH
  size_t minNumbers;  // after the points
  size_t maxNumbers;
  const char* usage;  // for a line that names a node and does not fit
};

// java and shot have no row here, since readCommand handles them before it searches the table.
constexpr Shape kShapes[] = {
    {"wait", ScriptCommand::Kind::Wait, 0, 1, 1, "wait SECONDS"},
    {"tap", ScriptCommand::Kind::Tap, 1, 0, 0, "tap X Y, or tap @PATH"},
    {"down", ScriptCommand::Kind::Down, 1, 0, 0, "down X Y, or down @PATH"},
    {"move", ScriptCommand::Kind::Move, 1, 0, 0, "move X Y, or move @PATH"},
    {"up", ScriptCommand::Kind::Up, 1, 0, 0, "up X Y, or up @PATH"},
    {"drag", ScriptCommand::Kind::Drag, 2, 0, 1, "drag FROM TO [STEPS], each point X Y or @PATH"},
    {"back", ScriptCommand::Kind::Back, 0, 0, 0, "back"},
    {"background", ScriptCommand::Kind::Background, 0, 0, 0, "background"},
    {"foreground", ScriptCommand::Kind::Foreground, 0, 0, 0, "foreground"},
};

// The whole word must be a finite number: "1.5s", "nan" and "1e999" are refused. On failure value
// may already have been overwritten.
bool parseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(value);
}

std::string trim(const std::string& s) {
  // '\r' counts as blank, so text with Windows line ends reads the same.
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

// java NAME [JSON] and shot NAME: a name, then the rest of the line as it is written.
std::optional<std::string> readNamed(const std::string& word, std::istringstream& words,
                                     ScriptCommand& command) {
  command.kind = word == "java" ? ScriptCommand::Kind::Java : ScriptCommand::Kind::Shot;
  if (!(words >> command.name)) return word + " needs a name";
  std::string rest;
  // Taken with getline rather than word by word, so the spaces inside JSON survive.
  std::getline(words, rest);
  rest = trim(rest);
  if (!rest.empty() && rest.front() == '#') rest.clear();  // no JSON starts with '#'
  if (command.kind == ScriptCommand::Kind::Shot) {
    if (!rest.empty()) return std::string("shot takes one name");
    if (command.name.find('/') != std::string::npos || command.name == "." ||
        command.name == "..") {
      return "shot name must be a plain file name: '" + command.name + "'";
    }
  }
  command.text = rest;
  return std::nullopt;
}

// The words after a shaped command, read in order: each point as @PATH or X Y, then the
// numbers. A line that names a node and does not fit is told the command's usage; a line
// of numbers only, which word is no number or how many numbers the command takes.
std::optional<std::string> readArguments(const Shape& shape,
                                         const std::vector<std::string>& arguments,
                                         ScriptCommand& command) {
  const std::string word = shape.word;
  // front() needs a word that is not empty, which holds because readCommand splits the line with
  // >>.
  const bool namesNode =
      shape.points > 0 && std::any_of(arguments.begin(), arguments.end(),
                                      [](const std::string& a) { return a.front() == '@'; });
  // A point written as X Y counts as two numbers, so drag takes 4 or 5: two points and perhaps the
  // steps.
  const size_t least = 2 * shape.points + shape.minNumbers;
  const size_t most = 2 * shape.points + shape.maxNumbers;
  const std::string misfit = namesNode ? std::string("usage: ") + shape.usage
                                       : word + " takes " + std::to_string(least) +
                                             (most != least ? " or " + std::to_string(most) : "") +
                                             (most == 1 ? " number" : " numbers") + ", got " +
                                             std::to_string(arguments.size());
  size_t next = 0;
  std::string problem;
  // Consumes one word. On false, problem holds the message to return.
  auto number = [&](double& value) {
    if (next >= arguments.size()) {
      problem = misfit;
      return false;
    }
    const std::string& argument = arguments[next++];
    if (parseNumber(argument, value)) return true;
    problem = namesNode ? misfit : word + ": not a number: '" + argument + "'";
    return false;
  };
  for (size_t p = 0; p < shape.points; ++p) {
    ScriptPoint point;
    // Each point picks its own form, so "drag @a 10 20 5" reads node a, then the point (10, 20),
    // then 5 steps.
    if (next < arguments.size() && arguments[next].front() == '@') {
      std::string why;
      point.node = NodePath::parse(std::string_view(arguments[next++]).substr(1), why);
      // An unparsable path reports the parser's own reason, with the command word put in front.
      if (!point.node) return why.insert(0, word + ": ");
    } else {
      double x = 0, y = 0;
      if (!number(x) || !number(y)) return problem;
      point.at = {float(x), float(y)};
    }
    command.points.push_back(std::move(point));
  }
  // All words left are read before they are counted, so "tap 1 2 x" is told that 'x' is not a
  // number, while "tap 1 2 3" is told that tap takes 2 numbers, got 3.
  while (next < arguments.size()) {
    double value = 0;
    if (!number(value)) return problem;
    command.numbers.push_back(value);
  }
  if (command.numbers.size() < shape.minNumbers || command.numbers.size() > shape.maxNumbers)
    return misfit;
  return std::nullopt;
}

std::optional<std::string> checkBounds(const ScriptCommand& command) {
  // numbers[0] exists for a wait because its row demands one number; the steps of a drag are
  // optional, so that test checks for an empty list first.
  if (command.kind == ScriptCommand::Kind::Wait &&
      (command.numbers[0] < 0 || command.numbers[0] > Script::kMaxSeconds)) {
    return "wait needs a duration from 0 to a simulated year (" +
           std::to_string(int(Script::kMaxSeconds)) + " s)";
  }
  if (command.kind == ScriptCommand::Kind::Drag && !command.numbers.empty() &&
      (command.numbers[0] < 1 || command.numbers[0] > Script::kMaxDragSteps ||
       command.numbers[0] != std::floor(command.numbers[0]))) {
    return "drag steps must be a whole number from 1 to " + std::to_string(Script::kMaxDragSteps);
  }
  return std::nullopt;
}

// One line that is no comment; what is wrong with it, if anything.
std::optional<std::string> readCommand(const std::string& line, ScriptCommand& command) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  // JSON may hold '#', so a java line keeps everything after its name.
  if (word == "java" || word == "shot") return readNamed(word, words, command);
  const Shape* shape = nullptr;
  for (const Shape& s : kShapes) {
    if (word == s.word) shape = &s;
  }
  if (shape == nullptr) return "unknown command '" + word + "'";
  command.kind = shape->kind;
  std::vector<std::string> arguments;
  // A word that starts with '#' ends the command: "tap 10 20 # note" has two arguments. A '#'
  // inside a word stays part of it.
  for (std::string argument; words >> argument && argument.front() != '#';) {
    arguments.push_back(argument);
  }
  if (std::optional<std::string> problem = readArguments(*shape, arguments, command))
    return problem;
  return checkBounds(command);
}

}  // namespace

// On an error the returned script still holds the commands before the bad line, so the caller must
// look at error to know whether it is complete.
Script Script::parse(const std::string& text, std::optional<ScriptError>& error) {
  Script script;
  error.reset();
  std::istringstream lines(text);
  std::string raw;
  // Blank and comment lines are counted too, so the number matches the line in the text.
  for (int number = 1; std::getline(lines, raw); ++number) {
    const std::string line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    ScriptCommand command;
    command.line = number;
    if (std::optional<std::string> problem = readCommand(line, command)) {
      error = ScriptError{number, "line " + std::to_string(number) + ": " + *problem};
      break;
    }
    script.commands_.push_back(std::move(command));
  }
  return script;
}

}  // namespace gv
