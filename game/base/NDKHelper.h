// The JSON message bridge to the app's Java side. Outgoing messages are envelopes
// {"calling_method_name", "calling_method_params"} handed to the platform channel;
// incoming envelopes are routed by name to the selectors layers registered, or, when
// their parameters hold "bundleid", taken as the banner-height report and stored.
// Main thread only; the registry lives as long as the process.
#pragma once

#include <jansson.h>

#include <vector>

#include "base/NDKCallbackNode.h"

namespace gv {
class Node;
class Ref;
}  // namespace gv

// Sends one message; null or empty names send nothing. Exported under its plain name.
extern "C" void SendMessageWithParams(const char* name, gv::Ref* params);

class NDKHelper {
 public:
  NDKHelper() = delete;

  // The target must be a layer of the screen base chain, which removes its own entries
  // when it is destroyed, so no message reaches a gone layer; another target is refused
  // with one log line.
  static void AddSelector(const char* group, const char* name, SEL_CallFuncND selector,
                          gv::Node* target);
  // Every entry of the group, exactly matched; the order of the rest is not kept.
  static void RemoveSelectorsInGroup(const char* group);
  // Every entry whose target is `target`; called by a layer as it is destroyed.
  static void RemoveSelectorsForTarget(const gv::Node* target);
  static const std::vector<NDKCallbackNode>& GetSelectors();

  // One incoming message; either value may be missing. A name that is not a JSON string
  // is ignored.
  static void HandleMessage(json_t* name, json_t* params);
  // One incoming envelope text: parsed, then dispatched. Text that is not JSON gives one
  // "error: on line %d: %s" line on standard error and nothing else.
  static void ReceiveMessage(const char* text);
  // Makes ReceiveMessage the platform channel's receiver of incoming texts.
  static void InstallReceiver();

  // A new JSON value (the caller owns it) or null for values JSON cannot carry here.
  static json_t* GetJsonFromObject(gv::Ref* value);
  // An autoreleased dictionary, array or string, or null (JSON null, no value).
  static gv::Ref* GetObjectFromJson(json_t* json);

  // The decimal integer at the start of a banner report's text: leading blanks and a sign
  // allowed, no digits give 0, values beyond the int range saturate.
  static int ParseBannerHeight(const char* text);
  // The device's screen height in pixels: the view's vertical scale times the window
  // height in pixels, truncated.
  static int ScreenHeightInPixels();

 private:
  static void HandleBannerReport(json_t* bundleid);
};
