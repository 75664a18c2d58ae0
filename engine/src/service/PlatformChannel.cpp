/*
 * Carries text messages between the game and its host through two replaceable handlers, one for
 * each direction. Each message is traced first, under the name found in its JSON, and then handed
 * over; without a handler it goes no further.
 */
#include "gv/service/PlatformChannel.h"

#include <jansson.h>

#include "gv/host/Trace.h"
#include "gv/stage/Stage.h"

namespace gv {

namespace {

PlatformChannel::Handler& sink() {
  static PlatformChannel::Handler handler;
  return handler;
}

PlatformChannel::Handler& receiver() {
  static PlatformChannel::Handler handler;
  return handler;
}

// Stage::get would create a stage, so ask first whether there is one.
void trace(const char* kind, const std::string& text) {
  if (Stage::exists()) Stage::get().trace().record(kind, PlatformChannel::messageName(text), text);
}

}  // namespace

void PlatformChannel::setSink(Handler handler) { sink() = std::move(handler); }
void PlatformChannel::setReceiver(Handler handler) { receiver() = std::move(handler); }
bool PlatformChannel::hasSink() { return bool(sink()); }
bool PlatformChannel::hasReceiver() { return bool(receiver()); }

void PlatformChannel::send(const std::string& text) {
  trace("java-out", text);
  // A copy: the sink may answer by replacing itself.
  if (Handler handler = sink()) handler(text);
}

void PlatformChannel::receive(const std::string& text) {
  trace("java-in", text);
  // Copied for the same reason as in send: the handler may replace the receiver while it runs.
  if (Handler handler = receiver()) handler(text);
}

// Gives an empty name for text that is not JSON, or has no such string: the JSON calls accept the
// null that a failed step passes on.
std::string PlatformChannel::messageName(const std::string& text) {
  json_t* root = json_loadb(text.data(), text.size(), 0, nullptr);
  std::string name;
  if (const char* value = json_string_value(json_object_get(root, "calling_method_name"))) {
    name = value;
  }
  json_decref(root);
  return name;
}

}  // namespace gv
