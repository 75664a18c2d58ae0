// Turns the JSON text of a scene file into a checked node description and a timeline
// prototype. Every problem becomes one message "file: place: what", so a broken file is
// reported once and never half-built. SceneFile caches what this returns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "NodeBlueprint.h"
#include "gv/base/RefPtr.h"
#include "gv/timeline/Timeline.h"

namespace gv {

struct ParsedScene {
  std::optional<NodeBlueprint> root;  // empty when rootError says why
  std::string rootError;
  RefPtr<Timeline> timeline;  // null when timelineError says why
  std::string timelineError;
};

class SceneParser {
 public:
  // Gives an included file as parsed (its root or its timeline may be missing, with the
  // reason), or null with `error` set.
  using IncludeResolver =
      std::function<const ParsedScene*(const std::string& file, std::string& error)>;

  // Nodes nest at most this deep (includes count); deeper files are refused.
  static constexpr int kMaxDepth = 64;

  // `file` names the text in messages and in the timeline.
  static ParsedScene parse(std::string_view text, const std::string& file,
                           const IncludeResolver& resolveInclude);
};

}  // namespace gv
