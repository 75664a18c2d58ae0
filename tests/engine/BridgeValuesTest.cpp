// The engine values the message bridge carries, the call-back that hands one to a node,
// and the platform channel the messages travel through.
#include "SceneFixture.h"
#include "gv/action/CallWithData.h"
#include "gv/action/Sequence.h"
#include "gv/host/Trace.h"
#include "gv/service/PlatformChannel.h"
#include "gv/value/Array.h"
#include "gv/value/Dictionary.h"
#include "gv/value/String.h"

namespace gv::test {
namespace {

// A node that keeps what its member call-back was given.
class Receiver : public Node {
 public:
  static Receiver* create() { return createAutoreleased<Receiver>(); }
  // Reads the text under "k" out of the data. Null data, a missing key and a value of another type
  // end alike as "(none)", and since seen starts out empty, that word also proves the call took
  // place.
  void take(Node* from, void* data) {
    ++calls;
    sender = from;
    auto* dictionary = static_cast<Dictionary*>(data);
    auto* text =
        dictionary != nullptr ? dynamic_cast<String*>(dictionary->objectForKey("k")) : nullptr;
    seen = text != nullptr ? text->getString() : "(none)";
    // Compared with the frame before runAction, this shows that the call comes one frame later.
    frameOfCall = Stage::get().getFrameCount();
  }
  int calls = 0;
  Node* sender = nullptr;
  std::string seen;
  uint64_t frameOfCall = 0;
};

using BridgeValues = SceneFixture;

TEST_F(BridgeValues, ContainersHoldNoEmptyEntryAndRetainWhatTheyHold) {
  Dictionary* dictionary = Dictionary::create();
  String* text = String::create("v");
  dictionary->setObject(text, "a");
  dictionary->setObject(nullptr, "b");
  EXPECT_EQ(dictionary->count(), 1u);
  // One reference is from create and one from the dictionary.
  EXPECT_EQ(text->getReferenceCount(), 2u);
  dictionary->setObject(nullptr, "a");  // null takes the key away
  EXPECT_EQ(dictionary->count(), 0u);
  EXPECT_EQ(dictionary->objectForKey("a"), nullptr);

  Array* array = Array::createWithCapacity(3);
  EXPECT_GE(array->capacity(), 3u);
  // The dictionary has given up its reference by now, but the one from create still stands because
  // no frame has ended in this test.
  array->addObject(text);
  array->addObject(nullptr);
  EXPECT_EQ(array->count(), 1u);
  EXPECT_EQ(array->getObjectAtIndex(0), text);
  // The null was not added, so index 1 is past the end, which reads as null.
  EXPECT_EQ(array->getObjectAtIndex(1), nullptr);
}

TEST_F(BridgeValues, CallWithDataRunsOnItsNodeAtTheNextActionUpdateWithTheDataKept) {
  Receiver* receiver = Receiver::create();
  layer->addChild(receiver);
  Dictionary* data = Dictionary::create();
  data->setObject(String::create("kept"), "k");
  const uint64_t before = frame();
  // The cast turns a Receiver member into the selector type of the action. It holds only because
  // the node that runs the action is a Receiver.
  receiver->runAction(Sequence::create(
      {CallWithData::create(static_cast<CallWithData::Selector>(&Receiver::take), data)}));
  EXPECT_EQ(receiver->calls, 0) << "nothing runs inside the call";
  host->step();  // the autorelease pool drains here too: the action holds the data
  ASSERT_EQ(receiver->calls, 1);
  EXPECT_EQ(receiver->frameOfCall, before + 1);
  EXPECT_EQ(receiver->sender, receiver);
  EXPECT_EQ(receiver->seen, "kept");
  // A further frame shows that the finished action does not call again.
  host->step();
  EXPECT_EQ(receiver->calls, 1);
}

TEST_F(BridgeValues, CallWithDataWithoutDataPassesNull) {
  Receiver* receiver = Receiver::create();
  layer->addChild(receiver);
  receiver->runAction(
      CallWithData::create(static_cast<CallWithData::Selector>(&Receiver::take), nullptr));
  host->step();
  EXPECT_EQ(receiver->seen, "(none)");
}

// The trace records a message whatever becomes of it: two were sent, though one had no sink. On
// the way in, a text that is not JSON still reaches the receiver.
TEST_F(BridgeValues, ChannelTracesBothWaysAndDropsWithoutASink) {
  std::vector<std::string> sent, received;
  PlatformChannel::setSink(nullptr);
  PlatformChannel::send(R"({"calling_method_name":"hideAd"})");  // no sink: dropped
  PlatformChannel::setSink([&](const std::string& text) { sent.push_back(text); });
  PlatformChannel::setReceiver([&](const std::string& text) { received.push_back(text); });
  PlatformChannel::send(R"({"calling_method_name":"showAd"})");
  PlatformChannel::receive(R"({"calling_method_name":"onCloseReturn"})");
  PlatformChannel::receive("not json");
  // Both lambdas hold references to local vectors, so they must be taken out of the channel before
  // the test returns.
  PlatformChannel::setSink(nullptr);
  PlatformChannel::setReceiver(nullptr);

  EXPECT_EQ(sent, std::vector<std::string>{R"({"calling_method_name":"showAd"})"});
  EXPECT_EQ(received.size(), 2u);
  const Trace& trace = host->trace();
  EXPECT_EQ(trace.count("java-out"), 2u) << "what the game sent, delivered or not";
  EXPECT_EQ(trace.count("java-out", "showAd"), 1u);
  EXPECT_EQ(trace.count("java-in", "onCloseReturn"), 1u);
  EXPECT_EQ(trace.find("java-in").back().name, "") << "a text without a name is traced unnamed";
  EXPECT_EQ(trace.find("java-in").back().value, "not json");
}

}  // namespace
}  // namespace gv::test
