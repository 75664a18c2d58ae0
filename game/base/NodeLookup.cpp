/*
 * Looks up nodes by plain name or by slash-separated path, logs the ones that are missing, and
 * builds the numbered names that findNumbered asks for.
 */
#include "base/NodeLookup.h"

#include "gv/node/Node.h"
#include "gv/service/Log.h"

gv::Node* findChild(gv::Node* parent, const std::string& name, const std::string& file) {
  if (parent == nullptr) return nullptr;
  gv::Node* child = name.find('/') == std::string::npos ? parent->getChildByName(name)
                                                        : parent->getChildByPath(name);
  if (child == nullptr) {
    gv::log("NodeLookup", "%s has no node \"%s\"; going on without it", file.c_str(), name.c_str());
  }
  return child;
}

void findNumbered(std::span<gv::Node*> nodes, gv::Node* parent, const std::string& prefix,
                  int first, const std::string& file) {
  // Each slot is written, with null where the name is not found, so no old pointer stays in
  // `nodes`.
  for (size_t i = 0; i < nodes.size(); ++i) {
    nodes[i] = findChild(parent, numbered(prefix, first + int(i)), file);
  }
}

std::string numbered(const std::string& prefix, int n, const std::string& suffix) {
  return prefix + std::to_string(n) + suffix;
}
