/*
 * Turns the text of a script into a list of commands, one per line, without running them. Lines
 * are trimmed, and blank ones or those starting with '#' are skipped. The first word picks the
 * path: java and shot take a name and are handled at once, while other words are looked up in
 * kShapes, which says how many points and numbers may follow. Parsing stops at the first bad line;
 * error is then set, and the returned script holds just the commands before it.
 */
#include "gv/host/Script.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace gv {

namespace {

// One row per command word. A point counts once here, though written as coordinates it takes two
// arguments.
struct Shape {
  const char* word;
  ScriptCommand::Kind kind;
  size_t points;      // each X Y, or one @PATH
  size_t minNumbers;  // after the points
  size_t maxNumbers;
  const char* usage;  // for a line that names a node and does not fit
};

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

// Accepts a word only if strtod consumes all of it and the result is finite: "1.5" passes, "1.5s"
// and "inf" do not. On failure value may still have been overwritten.
bool parseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(value);
}

std::string trim(const std::string& s) {
  // Dropping '\r' as well lets text with Windows line ends parse the same.
  const size_t begin = s.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return {};
  const size_t end = s.find_last_not_of(" \t\r");
  return s.substr(begin, end - begin + 1);
}

}  // namespace

Script Script::parse(const std::string& text, std::optional<ScriptError>& error) {
  Script script;
  error.reset();
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  // Returns a copy of what was parsed so far, so a caller must look at error, not at the commands,
  // to learn whether parsing succeeded.
  auto fail = [&](const std::string& message) {
    error = ScriptError{number, "line " + std::to_string(number) + ": " + message};
    return script;
  };
  while (std::getline(lines, raw)) {
    ++number;
    // JSON may hold '#', so a java line keeps everything after its name.
    std::string line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    ScriptCommand command;
    command.line = number;
    if (word == "java" || word == "shot") {
      command.kind = word == "java" ? ScriptCommand::Kind::Java : ScriptCommand::Kind::Shot;
      if (!(words >> command.name)) return fail(word + " needs a name");
      std::string rest;
      // Takes the remainder of the line as it stands, inner spaces included, where >> would stop
      // at the first one.
      std::getline(words, rest);
      rest = trim(rest);
      if (!rest.empty() && rest.front() == '#') rest.clear();  // no JSON starts with '#'
      if (command.kind == ScriptCommand::Kind::Shot) {
        if (!rest.empty()) return fail("shot takes one name");
        if (command.name.find('/') != std::string::npos || command.name == "." ||
            command.name == "..") {
          return fail("shot name must be a plain file name: '" + command.name + "'");
        }
      }
      command.text = rest;
      script.commands_.push_back(std::move(command));
      continue;
    }
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
      if (word == s.word) shape = &s;
    }
    if (shape == nullptr) return fail("unknown command '" + word + "'");
    command.kind = shape->kind;
    std::vector<std::string> arguments;
    // A word starting with '#' ends the arguments, so "tap 10 20 # menu" yields two. Calling
    // front() is valid because a successful >> never gives an empty word.
    for (std::string argument; words >> argument && argument.front() != '#';) {
      arguments.push_back(argument);
    }
    const bool namesNode =
        shape->points > 0 && std::any_of(arguments.begin(), arguments.end(),
                                         [](const std::string& a) { return a.front() == '@'; });
    // With a node among the points, an argument's position no longer tells its role, so arguments
    // are consumed left to right: "drag @PATH 5 6 3" takes one, then two, and leaves 3 as the step
    // count.
    if (namesNode) {
      size_t next = 0;
      const std::string usage = std::string("usage: ") + shape->usage;
      for (size_t p = 0; p < shape->points; ++p) {
        ScriptPoint point;
        if (next < arguments.size() && arguments[next].front() == '@') {
          std::string why;
          point.node = NodePath::parse(std::string_view(arguments[next]).substr(1), why);
          if (!point.node) {
            std::string message = word;
            message += ": " + why;
            return fail(message);
          }
          next += 1;
        } else {
          double x = 0, y = 0;
          // Checks that two arguments remain before reading them: in "drag @PATH 5", next is 1 and
          // 1 + 1 >= 2, so the usage text is returned.
          if (next + 1 >= arguments.size() || !parseNumber(arguments[next], x) ||
              !parseNumber(arguments[next + 1], y)) {
            return fail(usage);
          }
          point.at = {float(x), float(y)};
          next += 2;
        }
        command.points.push_back(std::move(point));
      }
      for (; next < arguments.size(); ++next) {
        double value = 0;
        if (!parseNumber(arguments[next], value)) return fail(usage);
        command.numbers.push_back(value);
      }
      if (command.numbers.size() < shape->minNumbers ||
          command.numbers.size() > shape->maxNumbers) {
        return fail(usage);
      }
    } else {
      std::vector<double> numbers;
      for (const std::string& argument : arguments) {
        double value = 0;
        if (!parseNumber(argument, value)) {
          std::string message = word;
          message += ": not a number: '" + argument + "'";
          return fail(message);
        }
        numbers.push_back(value);
      }
      // Each point is two numbers, so drag needs 2 * 2 + 0 = 4 and takes at most 2 * 2 + 1 = 5;
      // its message then says "4 or 5 numbers".
      const size_t least = 2 * shape->points + shape->minNumbers;
      const size_t most = 2 * shape->points + shape->maxNumbers;
      if (numbers.size() < least || numbers.size() > most) {
        return fail(word + " takes " + std::to_string(least) +
                    (most != least ? " or " + std::to_string(most) : "") +
                    (most == 1 ? " number" : " numbers") + ", got " +
                    std::to_string(numbers.size()));
      }
      for (size_t p = 0; p < shape->points; ++p) {
        command.points.push_back({{float(numbers[2 * p]), float(numbers[2 * p + 1])}, {}});
      }
      // What follows the coordinates stays as plain numbers: "drag 1 2 3 4 10" makes two points
      // and leaves 10.
      command.numbers.assign(numbers.begin() + long(2 * shape->points), numbers.end());
    }
    // Reading numbers[0] is valid because the shape of wait demands exactly one number, which was
    // checked above.
    if (command.kind == ScriptCommand::Kind::Wait &&
        (command.numbers[0] < 0 || command.numbers[0] > kMaxSeconds)) {
      return fail("wait needs a duration from 0 to a simulated year (" +
                  std::to_string(int(kMaxSeconds)) + " s)");
    }
    // The step count is optional, so numbers may be empty here. A fraction is refused because it
    // differs from its floor, as 2.5 does from 2.
    if (command.kind == ScriptCommand::Kind::Drag && !command.numbers.empty() &&
        (command.numbers[0] < 1 || command.numbers[0] > kMaxDragSteps ||
         command.numbers[0] != std::floor(command.numbers[0]))) {
      return fail("drag steps must be a whole number from 1 to " + std::to_string(kMaxDragSteps));
    }
    script.commands_.push_back(std::move(command));
  }
  return script;
}

}  // namespace gv
