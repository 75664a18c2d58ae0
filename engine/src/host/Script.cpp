#include "gv/host/Script.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace gv {

namespace {

struct Shape {
  const char* word;
  ScriptCommand::Kind kind;
  size_t minNumbers;
  size_t maxNumbers;
};

constexpr Shape kShapes[] = {
    {"wait", ScriptCommand::Kind::Wait, 1, 1}, {"tap", ScriptCommand::Kind::Tap, 2, 2},
    {"down", ScriptCommand::Kind::Down, 2, 2}, {"move", ScriptCommand::Kind::Move, 2, 2},
    {"up", ScriptCommand::Kind::Up, 2, 2},     {"drag", ScriptCommand::Kind::Drag, 4, 5},
    {"back", ScriptCommand::Kind::Back, 0, 0},
};

bool parseNumber(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size() && std::isfinite(value);
}

std::string trim(const std::string& s) {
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
    std::string argument;
    while (words >> argument) {
      if (argument.front() == '#') break;
      double value = 0;
      if (!parseNumber(argument, value)) {
        std::string message = word;
        message += ": not a number: '" + argument + "'";
        return fail(message);
      }
      command.numbers.push_back(value);
    }
    if (command.numbers.size() < shape->minNumbers || command.numbers.size() > shape->maxNumbers) {
      return fail(word + " takes " + std::to_string(shape->minNumbers) +
                  (shape->maxNumbers != shape->minNumbers
                       ? " or " + std::to_string(shape->maxNumbers)
                       : "") +
                  (shape->maxNumbers == 1 ? " number" : " numbers") + ", got " +
                  std::to_string(command.numbers.size()));
    }
    if (command.kind == ScriptCommand::Kind::Wait && command.numbers[0] < 0) {
      return fail("wait needs a duration of 0 or more");
    }
    if (command.kind == ScriptCommand::Kind::Drag && command.numbers.size() == 5 &&
        (command.numbers[4] < 1 || command.numbers[4] != std::floor(command.numbers[4]))) {
      return fail("drag steps must be a whole number of 1 or more");
    }
    script.commands_.push_back(std::move(command));
  }
  return script;
}

}  // namespace gv
