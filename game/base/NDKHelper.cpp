/*
 * Carries JSON messages between the game and the app's Java side. Going out, a name and optional
 * gv objects become one envelope that is sent as text. Coming in, the installed receiver parses
 * the text, finds the first registered entry with the message's name and either stores a banner
 * height or runs the entry's selector as an action on its target. The registry is one static list
 * without a lock, so adding, removing and receiving belong on one thread.
 */
#include "base/NDKHelper.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "base/BridgeMessages.h"
#include "base/StoredSettings.h"
#include "base/loadBanner.h"
#include "gv/action/Sequence.h"
#include "gv/node/Node.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/service/PlatformChannel.h"
#include "gv/stage/Stage.h"
#include "gv/stage/View.h"
#include "gv/value/Array.h"
#include "gv/value/Dictionary.h"
#include "gv/value/String.h"

namespace {

constexpr const char* kLogTag = "NDKHelper";

// Built on first use, so it is ready whatever order static objects are initialized in.
std::vector<NDKCallbackNode>& registry() {
  static std::vector<NDKCallbackNode> selectorList;
  return selectorList;
}

template <class Predicate>
void removeWhere(Predicate matches) {
  std::vector<NDKCallbackNode>& list = registry();
  // Swap-with-last removal: the remaining entries do not keep their order.
  size_t i = 0;
  // The index stays put after a removal because the entry moved in from the end has not been
  // tested yet: taking A out of A, B, C leaves C, B.
  while (i < list.size()) {
    if (matches(list[i])) {
      list[i] = list.back();
      list.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace

extern "C" void SendMessageWithParams(const char* name, gv::Ref* params) {
  if (name == nullptr || *name == '\0') return;
  json_t* envelope = json_object();
  // The _new calls take over the reference, so releasing the envelope at the end frees the members
  // too.
  json_object_set_new(envelope, BridgeMessages::kNameKey, json_string(name));
  if (params != nullptr) {
    if (json_t* converted = NDKHelper::GetJsonFromObject(params)) {
      json_object_set_new(envelope, BridgeMessages::kParamsKey, converted);
    }
  }
  if (char* text = json_dumps(envelope, JSON_COMPACT | JSON_ENSURE_ASCII)) {
    gv::PlatformChannel::send(text);
    free(text);  // NOLINT(cppcoreguidelines-no-malloc): jansson's allocation
  }
  json_decref(envelope);
}

// A null target fails the cast and is refused too. Names are not checked for duplicates: of two
// entries with one name, HandleMessage uses the one that stands first in the list.
void NDKHelper::AddSelector(const char* group, const char* name, SEL_CallFuncND selector,
                            gv::Node* target) {
  // Only a screen layer takes its entries out as it goes; any other target could dangle.
  if (dynamic_cast<loadBanner*>(target) == nullptr) {
    gv::log(kLogTag, "selector %s: its target is not a screen layer; not registered",
            name != nullptr ? name : "");
    return;
  }
  registry().emplace_back(group != nullptr ? group : "", name != nullptr ? name : "", selector,
                          target);
}

void NDKHelper::RemoveSelectorsInGroup(const char* group) {
  const std::string wanted = group != nullptr ? group : "";
  removeWhere([&](const NDKCallbackNode& entry) { return entry.getGroup() == wanted; });
}

// Compares addresses and never touches the target, so a node may call this while it is being
// destroyed.
void NDKHelper::RemoveSelectorsForTarget(const gv::Node* target) {
  removeWhere([&](const NDKCallbackNode& entry) { return entry.getTarget() == target; });
}

// This is the live list: adding or removing an entry can invalidate iterators and references into
// it.
const std::vector<NDKCallbackNode>& NDKHelper::GetSelectors() { return registry(); }

// A missing name or one that is not a text yields null and ends the call. A banner report also
// needs a registered entry of its name, though that entry's selector is not called.
void NDKHelper::HandleMessage(json_t* name, json_t* params) {
  const char* message = json_string_value(name);
  if (message == nullptr) return;
  for (const NDKCallbackNode& entry : registry()) {
    if (entry.getName() != message) continue;
    json_t* bundleid =
        json_is_object(params) ? json_object_get(params, BridgeMessages::kBundleIdKey) : nullptr;
    if (bundleid != nullptr) {
      HandleBannerReport(bundleid);
      return;
    }
    gv::Node* target = entry.getTarget();
    if (target == nullptr || target->getReferenceCount() == 0) return;
    // GetObjectFromJson builds separate objects, so none of them refers to the JSON tree that
    // ReceiveMessage releases afterwards.
    auto* call = gv::CallWithData::create(entry.getSelector(), GetObjectFromJson(params));
    target->runAction(gv::Sequence::create({call}));
    return;
  }
}

void NDKHelper::ReceiveMessage(const char* text) {
  if (text == nullptr) return;
  json_error_t error;
  json_t* root = json_loads(text, 0, &error);
  if (root == nullptr) {
    std::fprintf(stderr, "error: on line %d: %s\n", error.line, error.text);
    return;
  }
  // Both lookups return borrowed references, valid until root is released below; a root that is
  // not an object gives null for both.
  HandleMessage(json_object_get(root, BridgeMessages::kNameKey),
                json_object_get(root, BridgeMessages::kParamsKey));
  json_decref(root);
}

void NDKHelper::InstallReceiver() {
  gv::PlatformChannel::setReceiver([](const std::string& text) { ReceiveMessage(text.c_str()); });
}

// Returns a new reference that the caller must release or hand on, or null for a type it does not
// know. Array elements that cannot be converted are skipped, so later ones move up an index.
json_t* NDKHelper::GetJsonFromObject(gv::Ref* value) {
  if (auto* dictionary = dynamic_cast<gv::Dictionary*>(value)) {
    json_t* object = json_object();
    for (const auto& [key, member] : dictionary->entries()) {
      if (json_t* converted = GetJsonFromObject(member.get())) {
        json_object_set_new(object, key.c_str(), converted);
      }
    }
    return object;
  }
  if (auto* array = dynamic_cast<gv::Array*>(value)) {
    json_t* list = json_array();
    for (size_t i = 0; i < array->count(); ++i) {
      if (json_t* converted = GetJsonFromObject(array->getObjectAtIndex(i))) {
        json_array_append_new(list, converted);
      }
    }
    return list;
  }
  if (auto* string = dynamic_cast<gv::String*>(value)) {
    // Text that is not UTF-8 has no JSON form: jansson refuses it and it is left out.
    return json_string(string->getCString());
  }
  return nullptr;
}

// Numbers and booleans arrive as text, so a selector has to read them from strings.
gv::Ref* NDKHelper::GetObjectFromJson(json_t* json) {
  if (json == nullptr) return nullptr;
  switch (json_typeof(json)) {
    case JSON_OBJECT: {
      gv::Dictionary* dictionary = gv::Dictionary::create();
      const char* key = nullptr;
      json_t* member = nullptr;
      json_object_foreach(json, key, member) {
        dictionary->setObject(GetObjectFromJson(member), key);
      }
      return dictionary;
    }
    case JSON_ARRAY: {
      gv::Array* array = gv::Array::createWithCapacity(json_array_size(json));
      size_t index = 0;
      json_t* element = nullptr;
      json_array_foreach(json, index, element) { array->addObject(GetObjectFromJson(element)); }
      return array;
    }
    case JSON_STRING:
      return gv::String::create(std::string(json_string_value(json), json_string_length(json)));
    case JSON_INTEGER:
      return gv::String::create(std::to_string(json_integer_value(json)));
    case JSON_REAL: {
      std::ostringstream text;
      // The stream's default keeps six significant digits: 1234567.5 becomes 1.23457e+06.
      text << json_real_value(json);
      return gv::String::create(text.str());
    }
    case JSON_TRUE:
      return gv::String::create("1");
    case JSON_FALSE:
      return gv::String::create("0");
    case JSON_NULL:
      return nullptr;
  }
  return nullptr;
}

// Reads an optional sign and the leading digits and ignores the rest: "50px" gives 50 and "px"
// gives 0. The text must not be null.
int NDKHelper::ParseBannerHeight(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    // Past the int range the digits only saturate; this bound keeps the sum from overflowing.
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
  }
  // -2147483648 still fits an int, so only magnitudes above it are clamped to INT_MIN.
  if (negative)
    return value > -static_cast<long long>(INT_MIN) ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int NDKHelper::ScreenHeightInPixels() {
  gv::Stage& stage = gv::Stage::get();
  const gv::View* view = stage.getView();
  // Without a view the window height counts unscaled; a scale of 1.33 on 960 rounds down to 1276.
  const float scale = view != nullptr ? view->getScaleY() : 1.0f;
  return static_cast<int>(std::floor(double(scale) * stage.getWinSizeInPixels().height));
}

void NDKHelper::HandleBannerReport(json_t* bundleid) {
  const char* text = json_string_value(bundleid);
  if (text == nullptr) {
    gv::log(kLogTag, "banner report whose bundleid is not a text; ignored");
    return;
  }
  const int height = ParseBannerHeight(text);
  const int screenHeight = ScreenHeightInPixels();
  // Such a height would flip or hide the scene and break the conversion of touches. A
  // height of 0 (no digits) is a known height with the squeeze off.
  if (height < 0 || height >= screenHeight) {
    gv::log(kLogTag, "banner height %d is outside 0..%d; no banner stored", height,
            screenHeight - 1);
    return;
  }
  gv::KeyValueStore& store = gv::Stage::get().store();
  store.setInt(stored::adData.key, height);
  store.setBool(stored::scaleY.key, true);
  gv::log(kLogTag, "ad size form java %f", double(height));
  gv::log(kLogTag, "device scene height %d", screenHeight);
  // The range check has ruled out a screen height of 0, so the division is defined: 128 of 1280
  // logs 0.9.
  gv::log(kLogTag, "scale of scene %f", 1.0 - double(height) / screenHeight);
  // Sent without parameters, once the height is in the store.
  SendMessageWithParams(BridgeMessages::kHideAd, nullptr);
  gv::log(kLogTag, "breaked here");
}
