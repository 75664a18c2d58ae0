/*
 * Fills one registry entry, taking both texts over by move and keeping just the target's address.
 */
#include "base/NDKCallbackNode.h"

NDKCallbackNode::NDKCallbackNode(std::string groupName, std::string messageName,
                                 SEL_CallFuncND callback, gv::Node* callbackTarget)
    : selector(callback),
      name(std::move(messageName)),
      group(std::move(groupName)),
      target(callbackTarget) {}
