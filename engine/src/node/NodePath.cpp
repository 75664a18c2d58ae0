/*
 * Parses slash-separated text into parts, each a node name or a '#' tag, and finds the nodes below
 * a given root whose chain of ancestors ends with those parts. A match tests the last part on the
 * node itself, then walks up through the parents for the earlier ones. The tree search collects
 * the matches in pre-order, and picking narrows them to one node, or returns no node and a problem
 * text that lists the contenders by their chains.
 */
#include "gv/node/NodePath.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "gv/node/Node.h"

namespace gv {

namespace {

// Strictly below: the walk starts at the parent, so the root does not count as below itself.
bool isBelow(const Node& node, const Node& root) {
  for (const Node* up = node.getParent(); up != nullptr; up = up->getParent()) {
    if (up == &root) return true;
  }
  return false;
}

// A direct child of the root has depth 1 and the root itself 0.
int depthBelow(const Node& node, const Node& root) {
  int depth = 0;
  for (const Node* up = &node; up != &root && up != nullptr; up = up->getParent()) ++depth;
  return depth;
}

}  // namespace

std::optional<NodePath> NodePath::parse(std::string_view text, std::string& error) {
  NodePath path;
  path.text_ = std::string(text);
  if (text.empty()) {
    error = "an empty node path";
    return std::nullopt;
  }
  size_t begin = 0;
  // The <= lets a trailing slash produce one more, empty word: for "a/" begin reaches 2, the
  // text's size, and the path is refused. For "a/b" begin ends at 4 and the loop stops.
  while (begin <= text.size()) {
    const size_t slash = std::min(text.find('/', begin), text.size());
    const std::string_view word = text.substr(begin, slash - begin);
    Part part;
    if (word.empty()) {
      // Appended, not chained with +: GCC 12 at -O3 misreads such chains as overlapping copies.
      error = "an empty name in node path '";
      error += path.text_;
      error += '\'';
      return std::nullopt;
    }
    if (word.front() == '#') {
      const std::string_view digits = word.substr(1);
      const auto [end, code] =
          std::from_chars(digits.data(), digits.data() + digits.size(), part.tag);
      // The comparison with the end of the digits refuses trailing characters, as in "#12x".
      if (digits.empty() || digits.front() == '-' || digits.front() == '+' || code != std::errc{} ||
          end != digits.data() + digits.size()) {
        error = "a tag must be a whole number of 0 or more: '";
        error += word;
        error += "' in '";
        error += path.text_;
        error += '\'';
        return std::nullopt;
      }
    } else {
      part.name = std::string(word);
    }
    path.parts_.push_back(std::move(part));
    begin = slash + 1;
  }
  return path;
}

// An empty name marks a tag part. The two cannot be confused, because parse refuses empty words.
bool NodePath::Part::matches(const Node& node) const {
  return name.empty() ? node.getTag() == tag : node.getName() == name;
}

// Whether the chain ending at `node` (walking up, stopping before the root) ends with the
// first `parts` parts. An unnamed node may be skipped, or matched by a tag.
bool NodePath::endsWith(const Node* node, size_t parts, const Node& root) const {
  // Tested before the null and root checks, since a path may use up the whole chain: for a
  // one-part path on a direct child, the parent already is the root.
  if (parts == 0) return true;
  if (node == nullptr || node == &root) return false;
  if (parts_[parts - 1].matches(*node) && endsWith(node->getParent(), parts - 1, root)) {
    return true;
  }
  // Reached when using this node for the part led nowhere, so the search backtracks. "menu/ok"
  // matches menu > (unnamed) > ok, but not menu > panel > ok, because a named node cannot be
  // skipped.
  return node->getName().empty() && endsWith(node->getParent(), parts, root);
}

bool NodePath::matches(const Node& node, const Node& root) const {
  // The last part must match the node itself; being unnamed lets an ancestor be skipped, not the
  // target.
  if (parts_.empty() || !isBelow(node, root) || !parts_.back().matches(node)) return false;
  return endsWith(node.getParent(), parts_.size() - 1, root);
}

std::vector<Node*> NodePath::findAll(const Node& root) const {
  std::vector<Node*> found;
  // A stack filled in reverse, so the first child is popped first and its subtree is finished
  // before its siblings. The root itself is not tested.
  std::vector<Node*> pending(root.getChildren().rbegin(), root.getChildren().rend());
  while (!pending.empty()) {
    Node* node = pending.back();
    pending.pop_back();
    if (matches(*node, root)) found.push_back(node);
    const std::vector<Node*>& children = node->getChildren();
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return found;
}

NodePath::Pick NodePath::pick(const Node& root) const {
  std::vector<Node*> found = findAll(root);
  if (found.empty()) return {nullptr, "no node matches"};
  // Hidden matches are dropped if at least one match is shown; when all are hidden they stay
  // candidates. Of what remains, the nodes nearest the root win, and a tie is reported as a
  // problem.
  if (std::any_of(found.begin(), found.end(), [](Node* n) { return isShown(*n); })) {
    found.erase(std::remove_if(found.begin(), found.end(), [](Node* n) { return !isShown(*n); }),
                found.end());
  }
  int shallowest = INT_MAX;
  for (Node* n : found) shallowest = std::min(shallowest, depthBelow(*n, root));
  found.erase(std::remove_if(found.begin(), found.end(),
                             [&](Node* n) { return depthBelow(*n, root) != shallowest; }),
              found.end());
  if (found.size() == 1) return {found.front(), {}};
  std::string problem = std::to_string(found.size());
  problem += " nodes match:";
  for (size_t i = 0; i < found.size(); ++i) {
    problem += i == 0 ? " " : ", ";
    problem += chainOf(*found[i], root);
  }
  return {nullptr, problem};
}

Vec2 NodePath::worldCentre(const Node& node) {
  // The parent does the conversion, so the box is treated as lying in the parent's space.
  const Rect box = node.getBoundingBox();
  const Vec2 middle{box.midX(), box.midY()};
  return node.getParent() != nullptr ? node.getParent()->convertToWorldSpace(middle) : middle;
}

bool NodePath::isShown(const Node& node) {
  // Walks to the top of the tree, past the root of a search, so a hidden ancestor up there hides
  // the node too.
  for (const Node* up = &node; up != nullptr; up = up->getParent()) {
    if (!up->isVisible()) return false;
  }
  return true;
}

std::string NodePath::chainOf(const Node& node, const Node& root) {
  std::vector<std::string> parts;
  // Collected from the node upwards, then joined in reverse, giving for example "menu/#3/?", where
  // "?" is a node with neither name nor tag.
  for (const Node* up = &node; up != nullptr && up != &root; up = up->getParent()) {
    if (!up->getName().empty()) {
      parts.push_back(up->getName());
    } else {
      std::string part = up->getTag() != Node::kNoTag ? "#" : "?";
      if (up->getTag() != Node::kNoTag) part += std::to_string(up->getTag());
      parts.push_back(std::move(part));
    }
  }
  std::string chain;
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!chain.empty()) chain += '/';
    chain += *part;
  }
  return chain;
}

}  // namespace gv
