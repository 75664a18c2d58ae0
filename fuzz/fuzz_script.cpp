// Feeds arbitrary bytes to the runner's script parser: whatever it accepts must be within
// the runner's bounds (so a run can neither overflow nor loop for ever), a refusal names
// its line, and the commands kept are those before that line. A recording's header gives
// only the options a script may set, or names the line it refuses.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InputRecorder.h"
#include "gv/host/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<gv::ScriptError> error;
  const gv::Script script = gv::Script::parse(text, error);
  int lastLine = 0;
  for (const gv::ScriptCommand& command : script.commands()) {
    if (command.line <= lastLine) __builtin_trap();
    lastLine = command.line;
    if (error && command.line >= error->line) __builtin_trap();
    using Kind = gv::ScriptCommand::Kind;
    const auto& n = command.numbers;
    switch (command.kind) {
      case Kind::Wait:
        if (n.size() != 1 || !(n[0] >= 0 && n[0] <= gv::Script::kMaxSeconds)) __builtin_trap();
        break;
      case Kind::Drag:
        if (command.points.size() != 2 || n.size() > 1) __builtin_trap();
        if (!n.empty() && !(n[0] >= 1 && n[0] <= gv::Script::kMaxDragSteps)) __builtin_trap();
        break;
      case Kind::Tap:
      case Kind::Down:
      case Kind::Move:
      case Kind::Up:
        if (command.points.size() != 1) __builtin_trap();
        break;
      case Kind::Shot:
        if (command.name.empty() || command.name.find('/') != std::string::npos) __builtin_trap();
        break;
      case Kind::Back:
      case Kind::Background:
      case Kind::Foreground:
        if (!command.points.empty() || !n.empty()) __builtin_trap();
        break;
      case Kind::Java:
        break;
    }
  }
  if (error && error->message.rfind("line " + std::to_string(error->line) + ": ", 0) != 0)
    __builtin_trap();
  std::vector<std::string> options;
  std::string refusal;
  if (InputRecorder::headerOptions(text, options, refusal)) {
    for (const std::string& option : options) {
      if (option == "--writable" || option == "--trace" || option == "--script" ||
          option == "--record" || option == "--shots" || option == "--sheet" ||
          option == "--assets" || option == "--gallery" || option == "--promo-url")
        __builtin_trap();
    }
  } else if (refusal.rfind("line ", 0) != 0) {
    __builtin_trap();
  }
  (void)InputRecorder::headerStore(text);
  return 0;
}
