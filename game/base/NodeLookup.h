// Finding the named children that the scene files promise. A name the file lacks gives one
// log line naming the file and the name, and a null the screen goes on without; so a
// damaged or older scene file costs its missing parts and nothing else.
#pragma once

#include <span>
#include <string>

namespace gv {
class Node;
}

// `name` may be a path of names ("full/lower/upper"). Null parent: null, silently (its own
// lookup has already said so).
gv::Node* findChild(gv::Node* parent, const std::string& name, const std::string& file);

// prefix + (first + i) for each slot i of `nodes`: findNumbered(trees, root, "tree", 0, f)
// fills trees[0..3] with "tree0".."tree3".
void findNumbered(std::span<gv::Node*> nodes, gv::Node* parent, const std::string& prefix,
                  int first, const std::string& file);

// prefix + n + suffix in decimal: numbered("popup", 3, ".csb") is "popup3.csb".
std::string numbered(const std::string& prefix, int n, const std::string& suffix = "");
