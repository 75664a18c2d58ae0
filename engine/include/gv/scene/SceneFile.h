// Reads our scene files (".csb" names, JSON text; see docs/scene-format.md): a node tree
// and, separately, the file's timeline. Parsed files are cached by full path; every call
// returns a fresh tree or timeline. Errors (missing file, malformed text, unknown node kind)
// give one log line naming the file and the place, and a null result; an include whose
// file cannot be had is left out of the tree, and a track naming a node that is not there
// is skipped, each with a log line.
#pragma once

#include <string>
#include <vector>

namespace gv {

class Node;
class Timeline;

class SceneFile {
 public:
  static Node* loadNode(const std::string& file);
  static Timeline* loadTimeline(const std::string& file);
  // Parses text directly (fuzzers, tests); `file` names it in messages.
  static Node* loadNodeFromText(const std::string& text, const std::string& file);
  static Timeline* loadTimelineFromText(const std::string& text, const std::string& file);
  // The picture files the file's node tree shows (its includes' too), each once, in the
  // order of the tree: what to prefetch before it is built. Empty, with the loader's log
  // line, when the file gives no tree.
  static std::vector<std::string> pictures(const std::string& file);
  static void clearCache();
};

}  // namespace gv
