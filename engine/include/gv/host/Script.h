// The runner's script: one command a line, '#' starts a comment, coordinates in design
// units. Commands: wait S | tap X Y | down X Y | move X Y | up X Y |
// drag X1 Y1 X2 Y2 [STEPS] | back | java NAME [JSON] | shot NAME.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace gv {

struct ScriptCommand {
  enum class Kind { Wait, Tap, Down, Move, Up, Drag, Back, Java, Shot };
  Kind kind = Kind::Wait;
  std::vector<double> numbers;  // seconds, or coordinates (and drag steps)
  std::string name;             // java message name, shot name
  std::string text;             // java JSON parameters, as written
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;  // "line 3: unknown command 'jump'"
};

class Script {
 public:
  // Parses up to the first bad line: the commands before it are kept, so a run can play
  // them and then stop on the error.
  static Script parse(const std::string& text, std::optional<ScriptError>& error);
  const std::vector<ScriptCommand>& commands() const { return commands_; }

 private:
  std::vector<ScriptCommand> commands_;
};

}  // namespace gv
