// Finds a node below a root by the end of its chain of names, as a person names it from
// what a scene file shows: "btn0", "ani6/grid/up", "grid/#4" ('#N' stands for a node
// tagged N). Unnamed nodes between the named ones are skipped; the root's own name is not
// part of a chain. The headless runner's scripts name the nodes they touch with it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gv/base/Geometry.h"

namespace gv {

class Node;

class NodePath {
 public:
  // Null, with the reason in `error`, for an empty path, an empty part ("a//b") or a tag
  // that is not a whole number of 0 or more ("#x").
  static std::optional<NodePath> parse(std::string_view text, std::string& error);

  const std::string& text() const { return text_; }

  // Whether the names (and tags) from below `root` down to `node` end with this path.
  bool matches(const Node& node, const Node& root) const;
  // Every node below `root` the path matches, parents before children, siblings in
  // drawing order.
  std::vector<Node*> findAll(const Node& root) const;

  struct Pick {
    Node* node = nullptr;
    std::string problem;  // when no node: "no node matches" or "2 nodes match: a/b, c/b"
  };
  // The one node the path means: of several matches the shown ones are kept, then the
  // shallowest; none, or a tie after that, is a problem.
  Pick pick(const Node& root) const;

  // The middle of the node's bounding box, in world coordinates: where a finger aims.
  static Vec2 worldCentre(const Node& node);
  // A node shows when it and every ancestor are visible.
  static bool isShown(const Node& node);
  // The names from below `root` down to `node`, '/'-separated; an unnamed node shows as
  // its tag ("#3") or as "?".
  static std::string chainOf(const Node& node, const Node& root);

 private:
  struct Part {
    std::string name;  // empty for a tag
    int tag = -1;
    bool matches(const Node& node) const;
  };
  bool endsWith(const Node* node, size_t parts, const Node& root) const;

  std::string text_;
  std::vector<Part> parts_;
};

}  // namespace gv
