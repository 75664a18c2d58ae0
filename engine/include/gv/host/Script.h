// The runner's script: one command a line, a word that begins with '#' starts a comment,
// coordinates in design units. Commands: wait S | tap P | down P | move P | up P |
// drag P1 P2 [STEPS] | back | background | foreground | java NAME [JSON] | shot NAME, where a point
// P is X Y, or
// @PATH for the centre of the node below the running scene that the path names
// (gv::NodePath), found when the command runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/node/NodePath.h"

namespace gv {

struct ScriptPoint {
  Vec2 at;                       // design units, when no node is named
  std::optional<NodePath> node;  // the node whose centre is the point
};

struct ScriptCommand {
  enum class Kind { Wait, Tap, Down, Move, Up, Drag, Back, Background, Foreground, Java, Shot };
  Kind kind = Kind::Wait;
  std::vector<ScriptPoint> points;  // one for tap, down, move and up; two for drag
  std::vector<double> numbers;      // wait's seconds, drag's steps
  std::string name;                 // java message name, shot name
  std::string text;                 // java JSON parameters, as written
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;  // "line 3: unknown command 'jump'"
};

class Script {
 public:
  // Bounds of a run, beyond which a number is surely a slip: a wait (and the runner's
  // --until) of at most a simulated year, a drag of at most this many steps.
  static constexpr double kMaxSeconds = 365.0 * 24 * 3600;
  static constexpr int kMaxDragSteps = 100000;

  // Parses up to the first bad line: the commands before it are kept, so a run can play
  // them and then stop on the error.
  static Script parse(const std::string& text, std::optional<ScriptError>& error);
  const std::vector<ScriptCommand>& commands() const { return commands_; }

 private:
  std::vector<ScriptCommand> commands_;
};

}  // namespace gv
