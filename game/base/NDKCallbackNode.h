// One registered answer of the bridge: the message name that selects it, the group it is
// removed with, and the member function to call on its target node.
#pragma once

#include <string>

#include "gv/action/CallWithData.h"

namespace gv {
class Node;
}

using SEL_CallFuncND = gv::CallWithData::Selector;

class NDKCallbackNode {
 public:
  NDKCallbackNode(std::string group, std::string name, SEL_CallFuncND selector, gv::Node* target);

  SEL_CallFuncND getSelector() const { return selector; }
  std::string getName() const { return name; }
  std::string getGroup() const { return group; }
  gv::Node* getTarget() const { return target; }

 private:
  SEL_CallFuncND selector;
  std::string name;
  std::string group;
  // Not owned: a layer of the base chain takes its own entries out when it is destroyed.
  gv::Node* target;
};
