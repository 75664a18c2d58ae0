// The one seam between the game and the platform's side of the app for text messages.
// Outgoing texts go to the platform's sink (a JNI call on the device, a stand-in on the
// desktop, a recorder in tests); with no sink they are dropped, as a device drops them
// when its receiving class is missing. Incoming texts go to the receiver the game installs.
// Both directions are recorded in the running stage's trace ("java-out", "java-in", named
// by the message, the text as value). Main thread only.
#pragma once

#include <functional>
#include <string>

namespace gv {

class PlatformChannel {
 public:
  using Handler = std::function<void(const std::string& text)>;

  // Where outgoing texts go; an empty handler drops them.
  static void setSink(Handler sink);
  // Who handles incoming texts; an empty handler ignores them.
  static void setReceiver(Handler receiver);
  static bool hasSink();
  static bool hasReceiver();

  static void send(const std::string& text);
  static void receive(const std::string& text);

  // The "calling_method_name" of an envelope text, or "" when it has none.
  static std::string messageName(const std::string& text);
};

}  // namespace gv
