// The message bridge: the envelopes it sends, the values it converts, how it routes what
// comes in, and the banner-height report.
#include <gmock/gmock.h>

#include <map>

#include "BridgeFixture.h"
#include "base/NDKHelper.h"
#include "base/StoredSettings.h"
#include "gv/service/PlatformChannel.h"
#include "gv/value/Array.h"
#include "gv/value/Dictionary.h"
#include "gv/value/String.h"

namespace gv::test {
namespace {

// A screen of the base chain whose selector keeps what it was handed.
class Listener : public loadAd {
 public:
  static Listener* create() { return createAutoreleased<Listener>(); }
  // `data` must point to a Ref, since it is cast to one before the type check. Null or anything
  // but a Dictionary still counts as a call but leaves `values` empty; the map always describes
  // the latest call only.
  void heard(Node* /*sender*/, void* data) {
    ++calls;
    values.clear();
    if (auto* dictionary = dynamic_cast<Dictionary*>(static_cast<Ref*>(data))) {
      for (const auto& [key, value] : dictionary->entries()) {
        auto* text = dynamic_cast<String*>(value.get());
        values[key] = text != nullptr ? text->getString() : "(not a string)";
      }
    }
  }
  void heardOther(Node* /*sender*/, void* /*data*/) { ++otherCalls; }
  int calls = 0;
  int otherCalls = 0;
  std::map<std::string, std::string> values;
};

// Casting a member of Listener to the base selector type is legal, but calling it is valid only on
// a target that really is a Listener.
constexpr auto kHeard = static_cast<SEL_CallFuncND>(&Listener::heard);
constexpr auto kHeardOther = static_cast<SEL_CallFuncND>(&Listener::heardOther);

class Bridge : public BridgeFixture {
 protected:
  // The order matters: the listener needs a scene to keep it alive, the step makes that scene
  // current, and the trace is cleared last so that the launch and the first screen leave nothing
  // in it.
  void SetUp() override {
    launchWithJava("Policy", {});
    listener = Listener::create();
    Scene* scene = Scene::create();
    scene->addChild(listener);
    host->runScene(scene);  // in place of the first screen, from the next frame
    host->step();
    host->trace().clear();
  }
  void TearDown() override {
    // The selector list is static and outlives the host, so entries left in it would carry over
    // into the next test. They go first, while the listener still exists.
    NDKHelper::RemoveSelectorsInGroup("test");
    BridgeFixture::TearDown();
  }
  static void receive(const std::string& text) { PlatformChannel::receive(text); }
  std::vector<std::string> sentTexts() const {
    std::vector<std::string> texts;
    for (const TraceEvent& e : host->trace().find("java-out")) texts.push_back(e.value);
    return texts;
  }
  Listener* listener = nullptr;
};

TEST_F(Bridge, OutgoingEnvelopes) {
  struct Case {
    const char* what;
    const char* name;
    // A function rather than a ready object, so that each case builds its autoreleased parameters
    // right when it is sent.
    std::function<Ref*()> params;
    const char* expected;  // null: nothing is sent
  };
  auto dictionaryOf = [](std::initializer_list<std::pair<const char*, Ref*>> entries) {
    Dictionary* d = Dictionary::create();
    for (const auto& [key, value] : entries) d->setObject(value, key);
    return d;
  };
  // The rows separate two levels. A value without a JSON form is dropped from its container, which
  // stays even when empty, while parameters that have no form as a whole take the
  // "calling_method_params" member with them. The byte 0xff never occurs in UTF-8, so that text
  // counts as having no form.
  const std::vector<Case> cases = {
      {"banner request", "loadAdMobBanner",
       [&] {
         return dictionaryOf({{"bundleid", String::create("loadADMob")}});
       },
       R"({"calling_method_name":"loadAdMobBanner","calling_method_params":{"bundleid":"loadADMob"}})"},
      {"no parameters", "hideAd", [] { return nullptr; }, R"({"calling_method_name":"hideAd"})"},
      {"a value of no JSON form leaves an empty object", "x",
       [&] {
         return dictionaryOf({{"n", Node::create()}});
       },
       R"({"calling_method_name":"x","calling_method_params":{}})"},
      {"parameters of no JSON form are left out", "x", [] { return Node::create(); },
       R"({"calling_method_name":"x"})"},
      {"arrays keep order and drop what has no form", "x",
       [&] {
         Array* a = Array::create();
         a->addObject(String::create("a"));
         a->addObject(Node::create());
         a->addObject(dictionaryOf({{"k", String::create("v")}}));
         return a;
       },
       R"({"calling_method_name":"x","calling_method_params":["a",{"k":"v"}]})"},
      {"a text that is not UTF-8 is left out", "x",
       [&] {
         return dictionaryOf({{"bad", String::create("\xff")}, {"ok", String::create("1")}});
       },
       R"({"calling_method_name":"x","calling_method_params":{"ok":"1"}})"},
      {"empty name", "", [] { return nullptr; }, nullptr},
      {"null name", nullptr, [] { return nullptr; }, nullptr},
  };
  for (const Case& c : cases) {
    host->trace().clear();
    SendMessageWithParams(c.name, c.params());
    const std::vector<std::string> sent = sentTexts();
    if (c.expected == nullptr) {
      EXPECT_TRUE(sent.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_TRUE(sameJson(sent[0], c.expected)) << c.what << ": " << sent[0];
    // Works as a test of compactness only because no name or value in the table contains a space
    // or a line break.
    EXPECT_EQ(sent[0].find_first_of(" \n"), std::string::npos) << c.what << ": compact";
  }
}

TEST_F(Bridge, OutgoingTextIsAsciiWithUnicodeEscapes) {
  Dictionary* params = Dictionary::create();
  params->setObject(String::create("caf\xc3\xa9 \xf0\x9f\x92\x8d"), "t");
  SendMessageWithParams("x", params);
  const std::string sent = sentTexts().at(0);
  // The second character, U+1F48D, lies above U+FFFF and needs a surrogate pair: 0x1F48D - 0x10000
  // = 0xF48D, whose upper bits give D83D and lower ten bits DC8D. The hex digits are compared as
  // text, so their upper case matters.
  EXPECT_NE(sent.find(R"(caf\u00E9 \uD83D\uDC8D)"), std::string::npos) << sent;
  // The loop variable is unsigned because a plain char may be signed, and bytes from 0x80 up would
  // then be negative and pass.
  for (unsigned char c : sent) EXPECT_LT(c, 0x80u);
}

TEST_F(Bridge, IncomingValuesBecomeStrings) {
  struct Case {
    const char* json;
    const char* expected;  // "" for no object
  };
  // -9007199254740993 is one past 2^53 in size and has no exact double, so integers must not be
  // converted by way of one. Reals keep six significant digits, which turns 1500000.0 into
  // "1.5e+06" and 3.14159265 into "3.14159".
  const std::vector<Case> cases = {
      {R"("text")", "text"},
      {"5", "5"},
      {"-9007199254740993", "-9007199254740993"},
      {"0.25", "0.25"},
      {"0.5", "0.5"},
      {"1500000.0", "1.5e+06"},
      {"3.14159265", "3.14159"},
      {"true", "1"},
      {"false", "0"},
      {"null", ""},
  };
  for (const Case& c : cases) {
    // By default jansson accepts only an array or object at the top level; this flag lets the bare
    // values of the table through.
    json_t* json = json_loads(c.json, JSON_DECODE_ANY, nullptr);
    ASSERT_NE(json, nullptr) << c.json;
    Ref* value = NDKHelper::GetObjectFromJson(json);
    // The JSON is released before the result is read, so the converted string has to hold its own
    // copy of the text.
    json_decref(json);
    auto* text = dynamic_cast<String*>(value);
    EXPECT_EQ(text != nullptr ? text->getString() : "", c.expected) << c.json;
  }
  EXPECT_EQ(NDKHelper::GetObjectFromJson(nullptr), nullptr);
}

TEST_F(Bridge, IncomingContainersLeaveNullsOut) {
  json_t* json = json_loads(R"({"a":[1,null,{"b":null,"c":"d"}],"n":null})", 0, nullptr);
  auto* root = dynamic_cast<Dictionary*>(NDKHelper::GetObjectFromJson(json));
  json_decref(json);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->allKeys(), std::vector<std::string>{"a"});
  auto* list = dynamic_cast<Array*>(root->objectForKey("a"));
  ASSERT_NE(list, nullptr);
  // The null is skipped, not kept as a gap: three JSON elements become two, and the object that
  // was at index 2 is found at index 1 below.
  EXPECT_EQ(list->count(), 2u);
  EXPECT_GE(list->capacity(), 3u) << "made with the element count as capacity";
  auto* inner = dynamic_cast<Dictionary*>(list->getObjectAtIndex(1));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->allKeys(), std::vector<std::string>{"c"});
}

TEST_F(Bridge, ACallbackGetsItsParametersAsStringsOnTheNextFrame) {
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, listener);
  receive(R"({"calling_method_name":"onCloseReturn",
              "calling_method_params":{"count":5,"ok":true,"ratio":0.25}})");
  // receive() only queues the callback; the step below runs it.
  EXPECT_EQ(listener->calls, 0) << "never inside the entry";
  host->step();
  ASSERT_EQ(listener->calls, 1);
  EXPECT_EQ(listener->values,
            (std::map<std::string, std::string>{{"count", "5"}, {"ok", "1"}, {"ratio", "0.25"}}));
}

TEST_F(Bridge, IncomingTextsThatReachNoCallback) {
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, listener);
  struct Case {
    const char* what;
    const char* text;
    // Only the start of the line is compared, as the rest is the JSON parser's own wording.
    const char* stderrLine;  // "" for none
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", "error: on line 1: "},
      {"empty", "", "error: on line "},
      {"no name", R"({"calling_method_params":{}})", ""},
      {"a name that is not a string", R"({"calling_method_name":5})", ""},
      {"a name that is null", R"({"calling_method_name":null})", ""},
      {"an unregistered name", R"({"calling_method_name":"returnFromAD"})", ""},
      {"names are case-sensitive", R"({"calling_method_name":"oncloseReturn"})", ""},
      {"not an object", R"(["onCloseReturn"])", ""},
  };
  for (const Case& c : cases) {
    host->trace().clear();
    // The capture covers both the receive and the step, so output from either would be seen. Each
    // start must be paired with the GetCapturedStderr below.
    testing::internal::CaptureStderr();
    receive(c.text);
    host->step();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(listener->calls, 0) << c.what;
    EXPECT_TRUE(sentTexts().empty()) << c.what;
    EXPECT_EQ(host->trace().count("store"), 0u) << c.what;
    if (*c.stderrLine != 0) {
      EXPECT_THAT(err, testing::StartsWith(c.stderrLine)) << c.what;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << c.what << ": one line";
    } else {
      EXPECT_EQ(err, "") << c.what;
    }
  }
}

TEST_F(Bridge, OnlyTheFirstEntryOfANameIsCalled) {
  // Registered first, so this one wins. The second entry is accepted too, but a message stops at
  // the first match.
  NDKHelper::AddSelector("test", "onCloseReturn", kHeardOther, listener);
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, listener);
  receive(R"({"calling_method_name":"onCloseReturn"})");
  host->step();
  EXPECT_EQ(listener->otherCalls, 1);
  EXPECT_EQ(listener->calls, 0);
}

TEST_F(Bridge, RemovingAGroupTakesEveryEntryOfItAndNoOther) {
  auto names = [] {
    std::vector<std::string> list;
    // The list is shared with whatever the running screens registered, so only this test's two
    // groups are looked at.
    for (const NDKCallbackNode& e : NDKHelper::GetSelectors())
      if (e.getGroup() == "test" || e.getGroup() == "test2") list.push_back(e.getName());
    return list;
  };
  NDKHelper::AddSelector("test", "returnFromBanner", kHeard, listener);
  NDKHelper::AddSelector("test2", "returnFromAD", kHeard, listener);
  NDKHelper::AddSelector("test2", "again", kHeard, listener);
  NDKHelper::RemoveSelectorsInGroup("test2");
  EXPECT_EQ(names(), std::vector<std::string>{"returnFromBanner"});
  NDKHelper::RemoveSelectorsInGroup("tes");  // exact match only
  EXPECT_EQ(names(), std::vector<std::string>{"returnFromBanner"});
}

TEST_F(Bridge, OnlyScreenLayersAreTargets) {
  const size_t before = NDKHelper::GetSelectors().size();
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, Node::create());
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, nullptr);
  // A plain Node and null are both refused and each leaves a log line. A layer takes its own
  // entries out when it is destroyed, as AGoneLayerHearsNothing shows; an entry for these two
  // would stay.
  EXPECT_EQ(NDKHelper::GetSelectors().size(), before) << "nothing would take them out again";
  EXPECT_EQ(host->trace().count("log", "NDKHelper"), 2u);
}

TEST_F(Bridge, AGoneLayerHearsNothing) {
  // Its entry leaves with it, so the answer that comes later is ignored.
  Listener* gone = Listener::create();
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, gone);
  host->step();  // the pool lets go of it: it is destroyed
  // `gone` is only an address by now: it may be compared but not used.
  for (const NDKCallbackNode& e : NDKHelper::GetSelectors()) EXPECT_NE(e.getTarget(), gone);
  receive(R"({"calling_method_name":"onCloseReturn"})");
  host->step();
  EXPECT_EQ(listener->calls, 0);
}

class BannerReport : public Bridge {
 protected:
  void SetUp() override {
    // Set before Bridge::SetUp, which launches the game and thereby fixes the window size.
    window = {1080, 1920};
    Bridge::SetUp();
    // A report is handled only if its name has an entry, so one is needed even though its selector
    // is never called for a report.
    NDKHelper::AddSelector("test", "returnFromBanner", kHeard, listener);
  }
};

TEST_F(BannerReport, HeightsAsTheJavaSideMaySendThem) {
  struct Case {
    const char* params;
    std::optional<int> stored;  // empty: nothing stored, nothing sent
    // Read only for accepted heights; the rejected rows leave the loop before the squeeze.
    float squeeze;              // the scale a squeeze then gives
  };
  // On a height of 1920 the accepted range is 0 to 1919. Leading blanks, a plus sign and trailing
  // text are tolerated, so "  +150px" gives 150 and a scale of 1 - 150/1920 = 0.921875. Texts too
  // long for an int are clamped and then fall outside the range. A bundleid that is not a string
  // is refused, even the number 96.
  const std::vector<Case> cases = {
      {R"({"bundleid":"96"})", 96, 0.95f},
      {R"({"bundleid":"  +150px"})", 150, 1 - 150.0f / 1920},
      {R"({"bundleid":"1919"})", 1919, 1 - 1919.0f / 1920},
      // No digits read as a height of 0: known, with the squeeze off.
      {R"({"bundleid":"abc"})", 0, 1},
      {R"({"bundleid":""})", 0, 1},
      {R"({"bundleid":"0"})", 0, 1},
      {R"({"bundleid":"-96"})", std::nullopt, 1},
      {R"({"bundleid":"1920"})", std::nullopt, 1},
      {R"({"bundleid":"99999999999999999999"})", std::nullopt, 1},
      {R"({"bundleid":"-99999999999999999999"})", std::nullopt, 1},
      {R"({"bundleid":96})", std::nullopt, 1},
      {R"({"bundleid":null})", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    store().setBool(stored::scaleY.key, false);
    // Banners are allowed so that a squeeze with an unknown height would ask for one; otherwise
    // the check that no "loadAdMobBanner" goes out would prove nothing.
    store().setBool(stored::bannerAllowed.key, true);
    // Cleared after the two settings, since their own writes would spoil the count of "store"
    // events.
    host->trace().clear();
    receive(std::string(R"({"calling_method_name":"returnFromBanner","calling_method_params":)") +
            c.params + "}");
    host->step();
    EXPECT_EQ(listener->calls, 0) << c.params << ": the report is not a callback";
    if (!c.stored) {
      EXPECT_EQ(host->trace().count("store"), 0u) << c.params;
      EXPECT_TRUE(sentTexts().empty()) << c.params;
      EXPECT_EQ(host->trace().count("log", "NDKHelper"), 1u) << c.params << ": one log line";
      continue;
    }
    EXPECT_EQ(storedValues(stored::adData.key), std::vector<std::string>{std::to_string(*c.stored)})
        << c.params;
    EXPECT_EQ(storedValues(stored::scaleY.key), std::vector<std::string>{"true"}) << c.params;
    EXPECT_EQ(sentAt("hideAd").size(), 1u) << c.params;
    // Known from now on: a squeeze shows the banner and asks for none.
    host->trace().clear();
    // The same layer goes through all rows, so a height of 0 must actively set the scale to 1: the
    // "abc" row starts from the 1/1920 that the row before it left.
    listener->setSceneScale(listener);
    EXPECT_EQ(sentAt("showAd").size(), 1u) << c.params;
    EXPECT_TRUE(sentAt("loadAdMobBanner").empty()) << c.params;
    EXPECT_NEAR(listener->getScaleY(), c.squeeze, 1e-6) << c.params;
  }
}

TEST_F(BannerReport, NinetySixPixelsOfNineteenTwenty) {
  receive(
      R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"96"}})");
  std::vector<std::string> lines;
  // No frame is stepped before this. The report is stored, logged and answered within receive()
  // itself, unlike a callback.
  for (const TraceEvent& e : host->trace().find("log", "NDKHelper")) lines.push_back(e.value);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"ad size form java 96.000000", "device scene height 1920",
                                      "scale of scene 0.950000", "breaked here"}));
  EXPECT_EQ(store().getInt(stored::adData.key), 96);
  EXPECT_TRUE(store().getBool(stored::scaleY.key));
  EXPECT_EQ(sentTexts(), std::vector<std::string>{R"({"calling_method_name":"hideAd"})"});
}

TEST_F(BannerReport, TakenUnderAnyRegisteredNameButNoUnregisteredOne) {
  NDKHelper::RemoveSelectorsInGroup("test");
  receive(
      R"({"calling_method_name":"returnFromBanner","calling_method_params":{"bundleid":"96"}})");
  EXPECT_EQ(host->trace().count("store"), 0u) << "no entry of that name: nothing stored";
  NDKHelper::AddSelector("test", "onCloseReturn", kHeard, listener);
  // What makes this a report is its "bundleid" parameter, not its name. The height is stored and
  // the registered selector is passed over, so the listener counts no call.
  receive(R"({"calling_method_name":"onCloseReturn","calling_method_params":{"bundleid":"96"}})");
  host->step();
  EXPECT_EQ(listener->calls, 0);
  EXPECT_EQ(store().getInt(stored::adData.key), 96) << "any registered name carries the report";
}

TEST(BannerHeight, ReadsTheIntegerAtTheStart) {
  EXPECT_EQ(NDKHelper::ParseBannerHeight("96"), 96);
  // Blanks and a sign are read first, then digits up to the first other character. A sign with no
  // digits, as in the next line, gives 0.
  EXPECT_EQ(NDKHelper::ParseBannerHeight(" \t-7x"), -7);
  EXPECT_EQ(NDKHelper::ParseBannerHeight("+"), 0);
  EXPECT_EQ(NDKHelper::ParseBannerHeight("2147483647"), 2147483647);
  // Out of range values stop at the nearest int limit instead of wrapping round.
  EXPECT_EQ(NDKHelper::ParseBannerHeight("2147483648"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the lowest int cannot be
  // written as one literal.
  EXPECT_EQ(NDKHelper::ParseBannerHeight("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(NDKHelper::ParseBannerHeight("-2147483649"), -2147483647 - 1);
  // 400 digits would overflow any built-in integer type, so the limit has to be applied while the
  // digits are read, not afterwards.
  EXPECT_EQ(NDKHelper::ParseBannerHeight(std::string(400, '9').c_str()), 2147483647);
}

}  // namespace
}  // namespace gv::test
