#include "base/NDKCallbackNode.h"

NDKCallbackNode::NDKCallbackNode(std::string group, std::string name, SEL_CallFuncND selector,
                                 gv::Node* target)
    : selector(selector), name(std::move(name)), group(std::move(group)), target(target) {}
