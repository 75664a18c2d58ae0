// Turns the JSON text of a scene file into a checked node description and a timeline
// prototype. Every problem becomes one message "file: place: what", so a broken file is
// reported once and never half-built. SceneFile caches what this returns.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "NodeBlueprint.h"
#include "gv/base/RefPtr.h"
#include "gv/timeline/Timeline.h"

namespace gv {

struct ParsedScene {
  std::optional<NodeBlueprint> root;  // empty when rootError says why
  std::string rootError;
  RefPtr<Timeline> timeline;  // null when timelineError says why
  std::string timelineError;
  size_t nodeCount = 0;  // of the root's tree, includes counted in full
  // Include blocks the tree goes on without, because their file is missing or gives no
  // tree: one message each, the included files' own too, for the loader to log.
  std::vector<std::string> leftOut;
  // The tree reaches a file that includes itself. Such a file is refused whole, and so is
  // every file that includes it, whatever the order they are first loaded in.
  bool cyclic = false;
  // The file could not be read as a scene at all: rootError and timelineError are one
  // message, which a loader reports once.
  bool unreadable = false;
  // Set by the loader once it has logged the error, so a cached file says it once.
  mutable bool rootReported = false;
  mutable bool timelineReported = false;
  mutable bool leftOutReported = false;
};

class SceneParser {
 public:
  // Gives an included file as parsed (its root or its timeline may be missing, with the
  // reason), or null with `error` set; `cycle` is set when the file is one being read.
  using IncludeResolver =
      std::function<const ParsedScene*(const std::string& file, std::string& error, bool& cycle)>;

  // Nodes nest at most this deep (includes count); deeper files are refused.
  static constexpr int kMaxDepth = 64;
  // What one file may build, its includes counted in full: files that include each other
  // many times multiply, and are refused before they cost more than this.
  static constexpr size_t kMaxNodes = 20000;
  // Include nodes in one file (its own, not those of the files it includes).
  static constexpr size_t kMaxIncludes = 256;

  // `file` names the text in messages and in the timeline.
  static ParsedScene parse(std::string_view text, const std::string& file,
                           const IncludeResolver& resolveInclude);
};

}  // namespace gv
