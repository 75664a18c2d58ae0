/*
 * Checks who hears a touch or a key, in what order and on which tick. Input posted through the
 * host waits for the next step, then goes to fixed listeners of negative priority, the nodes of
 * the running scene from the top down, and fixed listeners of positive priority. A touch
 * listener's answer to began decides whether it hears the rest of that touch. The tests build
 * small trees, attach listeners that write into one shared list, post input, step the host and
 * compare the list. Several of them change the listeners or the tree from inside a handler.
 */
#include <functional>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/event/KeyCode.h"

namespace gv::test {
namespace {

// Listeners write "name:phase" lines into `heard`, so a test compares who heard what, in order.
class EventDispatch : public SceneFixture {
 public:  // the case tables build trees through these
  // Looked up on each use from the current stage, so the fixture keeps no pointer of its own.
  EventDispatcher& events() { return Stage::get().events(); }

  // `claims` is what began returns, which decides whether moved, ended and cancelled follow.
  // `swallows` has an effect only together with a claim. The handlers write through `this`, so a
  // recorder must not hear events after its fixture is gone.
  TouchListener* recorder(const std::string& name, bool claims = true, bool swallows = false) {
    auto* listener = TouchListener::create();
    listener->swallowTouches = swallows;
    listener->onBegan = [this, name, claims](Touch*) {
      heard.push_back(name + ":began");
      return claims;
    };
    listener->onMoved = [this, name](Touch*) { heard.push_back(name + ":moved"); };
    listener->onEnded = [this, name](Touch*) { heard.push_back(name + ":ended"); };
    listener->onCancelled = [this, name](Touch*) { heard.push_back(name + ":cancelled"); };
    return listener;
  }

  // A node on the layer with a recording listener attached to it.
  Node* listeningNode(Node* parent, const std::string& name, int z = 0, bool claims = false) {
    // The parent owns the node, and clean-up of the node takes the listener with it. With the
    // default `claims = false` such a node writes just its began line, which keeps the ordering
    // tests short.
    Node* node = Node::create();
    parent->addChild(node, z);
    events().addListener(recorder(name, claims), node);
    return node;
  }

  // Each phase arrives on its own tick, as a finger's would.
  void drag() {
    // The steps between the phases matter: a listener changed while one phase is delivered is
    // already changed when the next phase is posted.
    host->touchDown({10, 10});
    host->step();
    host->touchMove({20, 20});
    host->step();
    host->touchUp({20, 20});
    host->step();
  }

  // Shared by all recorders of a test, so the order of the lines is the order of delivery. Tests
  // with several rounds clear it in between.
  std::vector<std::string> heard;
};

using Lines = std::vector<std::string>;

TEST_F(EventDispatch, PostedInputArrivesInOrderAtTheStartOfTheNextTick) {
  Node* node = Node::create();
  layer->addChild(node);
  const uint64_t posted = frame();
  // Appends the number of ticks since `posted` to the line, so one comparison checks both the
  // order and the tick.
  auto at = [this, posted](const std::string& line) {
    heard.push_back(line + " " + std::to_string(frame() - posted));
  };
  bool postFromHandler = false;
  auto* finger = TouchListener::create();
  finger->onBegan = [&](Touch*) {
    at("began");
    if (postFromHandler) Stage::get().postKey(KeyCode::Enter, false);
    return true;
  };
  finger->onMoved = [&](Touch*) { at("moved"); };
  finger->onEnded = [&](Touch*) { at("ended"); };
  auto* keys = KeyListener::create();
  keys->onReleased = [&](KeyCode) { at("key"); };
  events().addListener(finger, node);
  events().addListener(keys, node);

  host->touchDown({10, 10});
  host->touchMove({20, 20});
  // Posted between the move and the release to show that keys and touches share one queue: the key
  // comes out third, where it was posted.
  host->back();
  host->touchUp({20, 20});
  EXPECT_EQ(heard, Lines{}) << "nothing is dispatched inside the host's calls";
  host->step();
  // One step delivers all four, in the order they were posted.
  EXPECT_EQ(heard, (Lines{"began 1", "moved 1", "key 1", "ended 1"}));

  // What a handler posts waits for the tick after, so a delivery never feeds itself.
  heard.clear();
  postFromHandler = true;
  host->tap({10, 10});
  // The earlier step was tick 1, so the tap arrives on tick 2. Its began handler posts Enter at
  // that moment. The tap's own end still comes on tick 2, and the key has to wait for tick 3.
  host->step(2);
  EXPECT_EQ(heard, (Lines{"began 2", "ended 2", "key 3"}));
}

TEST_F(EventDispatch, OnlyClaimantsHearTheRestOfATouch) {
  struct Behaviour {
    bool claims;
    bool swallows;
  };
  struct Case {
    const char* name;
    Behaviour top;
    Behaviour bottom;
    bool cancel;
    Lines expected;
  };
  // The top listener's began comes first in each case. What varies is whether the bottom one hears
  // began at all, and who is left for the later phases.
  const Case cases[] = {
      {"only the claimant hears moved and ended",
       {false, false},
       {true, false},
       false,
       {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
      {"claimants that do not swallow share the touch",
       {true, false},
       {true, false},
       false,
       {"top:began", "bottom:began", "top:moved", "bottom:moved", "top:ended", "bottom:ended"}},
      {"a swallowing claimant keeps the touch from the listener below",
       {true, true},
       {true, false},
       false,
       {"top:began", "top:moved", "top:ended"}},
      {"a swallowing listener that does not claim lets the touch through",
       {false, true},
       {true, false},
       false,
       {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
      {"nobody claims: the moves reach nobody",
       {false, false},
       {false, false},
       false,
       {"top:began", "bottom:began"}},
      {"a cancel reaches only claimants",
       {true, false},
       {false, false},
       true,
       {"top:began", "bottom:began", "top:moved", "top:cancelled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    Node* bottom = Node::create();
    Node* top = Node::create();
    // The higher z puts `top` in front. Its listener is registered second, so the expected order
    // cannot come from the order of registration.
    layer->addChild(bottom, 1);
    layer->addChild(top, 2);
    events().addListener(recorder("bottom", c.bottom.claims, c.bottom.swallows), bottom);
    events().addListener(recorder("top", c.top.claims, c.top.swallows), top);
    host->touchDown({10, 10});
    // Posted with the touch-down and delivered in the same step, so the claims made in began must
    // already count for the move behind it.
    host->touchMove({20, 20});
    if (c.cancel) {
      host->touchCancel();
    } else {
      host->touchUp({20, 20});
    }
    host->step();  // delivers the posted phases in order
    EXPECT_EQ(heard, c.expected);
    // Removing the nodes is the clean-up between cases. A listener left behind would write into
    // the next case's list.
    top->removeFromParent();
    bottom->removeFromParent();
    EXPECT_EQ(events().listenerCount(), 0u) << "clean-up removes a node's listeners";
  }
}

TEST_F(EventDispatch, TheNodeDrawnOnTopHearsFirst) {
  struct Case {
    const char* name;
    std::function<void(EventDispatch&, Node* layer)> build;
    Lines expected;
  };
  // The listeners do not claim, so each expected list is simply the drawing order read from front
  // to back.
  const Case cases[] = {
      {"higher local z first",
       [](EventDispatch& t, Node* l) {
         t.listeningNode(l, "a", 1);
         t.listeningNode(l, "b", 0);
       },
       {"a:began", "b:began"}},
      {"equal z: the later arrival first",
       [](EventDispatch& t, Node* l) {
         t.listeningNode(l, "a");
         t.listeningNode(l, "b");
       },
       {"b:began", "a:began"}},
      {"a child before its parent",
       [](EventDispatch& t, Node* l) {
         Node* parent = t.listeningNode(l, "parent");
         t.listeningNode(parent, "child");
       },
       {"child:began", "parent:began"}},
      {"a child with negative z is drawn under its parent",
       [](EventDispatch& t, Node* l) {
         Node* parent = t.listeningNode(l, "parent");
         // A negative z puts the child behind its parent, so the parent hears first.
         t.listeningNode(parent, "child", -1);
       },
       {"parent:began", "child:began"}},
      {"a parent's later sibling covers the parent's children",
       [](EventDispatch& t, Node* l) {
         Node* first = t.listeningNode(l, "first");
         t.listeningNode(first, "child", 5);
         t.listeningNode(l, "second");
       },
       {"second:began", "child:began", "first:began"}},
      {"z of the subtree decides, not of the child",
       [](EventDispatch& t, Node* l) {
         // The values 100 and -100 sort a child within its own parent only. `high` (2) and its
         // child come before all of `low` (1), even though lowChild has the larger number.
         Node* high = t.listeningNode(l, "high", 2);
         Node* low = t.listeningNode(l, "low", 1);
         t.listeningNode(low, "lowChild", 100);
         t.listeningNode(high, "highChild", -100);
       },
       {"high:began", "highChild:began", "lowChild:began", "low:began"}},
      {"global z beats the tree",
       [](EventDispatch& t, Node* l) {
         t.listeningNode(l, "onTop", 10);
         // Local z alone would put onTop (10) before raised (0). The global value of 5 is compared
         // first and turns that round.
         t.listeningNode(l, "raised", 0)->setGlobalZOrder(5);
       },
       {"raised:began", "onTop:began"}},
      {"a local z changed after adding re-sorts",
       [](EventDispatch& t, Node* l) {
         Node* a = t.listeningNode(l, "a");
         t.listeningNode(l, "b");
         // Without this, b would hear first as the later arrival. The change comes after both
         // listeners are registered, so an order worked out at registration would be stale.
         a->setLocalZOrder(3);
       },
       {"a:began", "b:began"}},
      {"a hidden node still hears, in its place",
       [](EventDispatch& t, Node* l) {
         t.listeningNode(l, "a");
         // Visibility is no filter here: the hidden node was added last, so it is still first in
         // line. A handler that must ignore touches while hidden has to check for itself.
         t.listeningNode(l, "hidden")->setVisible(false);
       },
       {"hidden:began", "a:began"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // Clears the tree and, with it, the listeners of the case before.
    layer->removeAllChildren();
    c.build(*this, layer);
    host->tap({1, 1});
    host->step();
    EXPECT_EQ(heard, c.expected);
  }
}

TEST_F(EventDispatch, FixedPrioritiesGoAroundTheSceneGraph) {
  // Registered in mixed order, with the node in the middle, so the result can come from the
  // priorities alone: -5 and -1 before the node, 1 and 5 after it.
  events().addListener(recorder("fixed+5", false), 5);
  events().addListener(recorder("fixed-1", false), -1);
  listeningNode(layer, "node");
  events().addListener(recorder("fixed+1", false), 1);
  events().addListener(recorder("fixed-5", false), -5);
  host->tap({1, 1});
  host->step();
  EXPECT_EQ(heard, (Lines{"fixed-5:began", "fixed-1:began", "node:began", "fixed+1:began",
                          "fixed+5:began"}));
}

TEST_F(EventDispatch, ListenersOfNodesOutsideTheRunningSceneHearNothing) {
  Node* detached = Node::create();
  // This recorder would claim, so silence means it was never asked, not that it declined.
  events().addListener(recorder("detached"), detached);

  Scene* other = Scene::create();  // built but never run
  Node* inOtherScene = Node::create();
  other->addChild(inOtherScene);
  events().addListener(recorder("otherScene"), inOtherScene);

  Node* parked = listeningNode(layer, "parked", 0, true);
  // The layer gives up its reference on removal, so the test holds one until the node is back
  // under a parent.
  parked->retain();
  parked->removeFromParentAndCleanup(false);  // keeps its listener, but leaves the scene

  Node* disabled = Node::create();
  layer->addChild(disabled);
  auto* off = recorder("disabled");
  events().addListener(off, disabled);
  // Disabled after registration: the listener stays attached to a node of the running scene and is
  // still passed over.
  off->setEnabled(false);

  drag();
  EXPECT_EQ(heard, Lines{});

  layer->addChild(parked);  // back in the running scene: hears again
  // The layer owns the node again, so the test's reference can go.
  parked->release();
  drag();
  EXPECT_EQ(heard, (Lines{"parked:began", "parked:moved", "parked:ended"}));
}

TEST_F(EventDispatch, ARemovedListenerHearsNothingMoreAtOnce) {
  struct Case {
    const char* name;
    // Which handler of "top" removes which listener.
    enum class When { Began, Moved } when;
    bool removeSelf;
    Lines expected;
  };
  const Case cases[] = {
      {"removed below during began: hears not even that began",
       Case::When::Began,
       false,
       {"top:began", "top:moved", "top:ended"}},
      {"removed during a move: hears no later part of it",
       Case::When::Moved,
       false,
       {"top:began", "bottom:began", "top:moved", "top:ended"}},
      {"removes itself in began: claims nothing",
       Case::When::Began,
       true,
       {"top:began", "bottom:began", "bottom:moved", "bottom:ended"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    layer->removeAllChildren();
    Node* bottomNode = Node::create();
    Node* topNode = Node::create();
    layer->addChild(bottomNode, 0);
    layer->addChild(topNode, 1);
    TouchListener* bottom = recorder("bottom");
    TouchListener* top = recorder("top");
    // In the self-removal case the victim is the listener whose handler is running. Otherwise it
    // is the one below, which has not yet had its turn for that event.
    TouchListener* victim = c.removeSelf ? top : bottom;
    RefPtr<TouchListener> keep(victim);  // read after the ticks that release it
    auto remove = [this, victim] { events().removeListener(victim); };
    // Wraps the recorder's own handler, so the line is written before the removal takes place.
    if (c.when == Case::When::Began) {
      auto began = top->onBegan;
      top->onBegan = [began, remove](Touch* t) {
        const bool claimed = began(t);
        remove();
        // Still answers true when the listener has just removed itself. That claim must not count,
        // which is why the third case expects no top:moved.
        return claimed;
      };
    } else {
      auto moved = top->onMoved;
      top->onMoved = [moved, remove](Touch* t) {
        moved(t);
        remove();
      };
    }
    events().addListener(bottom, bottomNode);
    events().addListener(top, topNode);
    // The same three phases run in each case, so the expected lists differ only by when the victim
    // was removed and which listener it was.
    drag();
    EXPECT_EQ(heard, c.expected);
    EXPECT_FALSE(victim->isRegistered());
  }
}

TEST_F(EventDispatch, ANodeRemovedDuringATouchStopsHearingIt) {
  Node* bottom = listeningNode(layer, "bottom", 0, true);
  Node* top = Node::create();
  layer->addChild(top, 1);
  TouchListener* listener = recorder("top");
  // A drag has a single move, so this runs once. `bottom` dangles afterwards, and a second move
  // would use a destroyed node.
  listener->onMoved = [this, bottom](Touch*) {
    heard.push_back("top:moved");
    bottom->removeFromParent();  // destroys the node and its listener mid-delivery
  };
  events().addListener(listener, top);
  drag();
  // Both had claimed the touch. Only top hears the move and the end, so the claim of a destroyed
  // listener must be dropped, not followed.
  EXPECT_EQ(heard, (Lines{"top:began", "bottom:began", "top:moved", "top:ended"}));
}

TEST_F(EventDispatch, AListenerAddedDuringDeliveryHearsFromTheNextEvent) {
  Node* node = Node::create();
  layer->addChild(node);
  Node* later = Node::create();
  layer->addChild(later, 5);  // on top: would hear first
  TouchListener* adder = recorder("adder");
  TouchListener* added = recorder("added");
  adder->onBegan = [this, added, later](Touch*) {
    heard.push_back("adder:began");
    // The second drag runs this handler again. The check keeps the listener from being registered
    // twice.
    if (!added->isRegistered()) events().addListener(added, later);
    return true;
  };
  events().addListener(adder, node);
  drag();
  // The new listener was registered while began was being delivered. It did not hear that began,
  // so it has no claim and hears neither the move nor the end of this touch.
  EXPECT_EQ(heard, (Lines{"adder:began", "adder:moved", "adder:ended"}));
  heard.clear();
  drag();
  // With a fresh touch it takes part in full, and first, because its node has z 5.
  EXPECT_EQ(heard, (Lines{"added:began", "adder:began", "added:moved", "adder:moved", "added:ended",
                          "adder:ended"}));
}

TEST_F(EventDispatch, RemoveAllDropsListenersAndTheClaimsOfATouchInProgress) {
  listeningNode(layer, "a", 0, true);
  events().addListener(recorder("fixed"), 1);
  host->touchDown({1, 1});
  // The step delivers began, so two claims are open when the listeners are removed. Without it
  // there would be no touch in progress to test.
  host->step();
  events().removeAllListeners();
  EXPECT_EQ(events().listenerCount(), 0u);

  // A listener registered now (the next screen's) does not inherit the touch in progress.
  listeningNode(layer, "next", 0, true);
  // The rest of the old touch is still posted and must go nowhere. `next` would claim, but it
  // never heard a began for this touch.
  host->touchMove({2, 2});
  host->touchUp({2, 2});
  host->step();
  EXPECT_EQ(heard, (Lines{"a:began", "fixed:began"}));

  heard.clear();
  // A new touch works as usual, so the removal left nothing behind that blocks later input.
  drag();
  EXPECT_EQ(heard, (Lines{"next:began", "next:moved", "next:ended"}));
}

TEST_F(EventDispatch, RemoveAllFromInsideABeganHandler) {
  // The game's buttons remove every listener and change screen from their touch handler.
  listeningNode(layer, "below", 0, true);
  Node* button = Node::create();
  layer->addChild(button, 1);
  TouchListener* listener = recorder("button");
  listener->onBegan = [this](Touch*) {
    heard.push_back("button:began");
    // Removes the running listener along with the one below it. The true returned afterwards must
    // not bring back a claim, and the delivery must not go on to `below`.
    events().removeAllListeners();
    return true;
  };
  events().addListener(listener, button);
  drag();
  EXPECT_EQ(heard, Lines{"button:began"});
}

TEST_F(EventDispatch, KeyListenerHearsBackEscapeAndBackspace) {
  struct Case {
    const char* name;
    KeyCode code;
    bool isBack;
  };
  const Case cases[] = {
      {"device back", KeyCode::Back, true},
      {"escape", KeyCode::Escape, true},
      {"backspace", KeyCode::Backspace, true},
      {"enter is not back", KeyCode::Enter, false},
  };
  std::vector<KeyCode> released;
  std::vector<KeyCode> pressed;
  auto* listener = KeyListener::create();
  listener->onReleased = [&](KeyCode code) { released.push_back(code); };
  listener->onPressed = [&](KeyCode code) { pressed.push_back(code); };
  Node* node = Node::create();
  layer->addChild(node);
  events().addListener(listener, node);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    released.clear();
    // Called on the dispatcher directly, so the listener hears it inside the call, without a step.
    // The false makes it a release.
    events().dispatchKey(c.code, false);
    EXPECT_EQ(released, std::vector<KeyCode>{c.code});
    EXPECT_EQ(isBackKey(c.code), c.isBack);
  }

  released.clear();
  host->back();
  EXPECT_TRUE(released.empty()) << "the key is posted, not dispatched in the call";
  host->step();
  // `pressed` was never cleared, so its single entry also shows that the four direct releases
  // caused no press. The host's back posts a press and a release.
  EXPECT_EQ(pressed, std::vector<KeyCode>{KeyCode::Back});
  EXPECT_EQ(released, std::vector<KeyCode>{KeyCode::Back});

  // Keeps the node alive outside the scene. Removal without clean-up leaves its listener attached,
  // so silence comes from the node's place and not from a lost listener.
  node->retain();
  node->removeFromParentAndCleanup(false);
  released.clear();
  host->back();
  host->step();
  EXPECT_TRUE(released.empty()) << "a node out of the scene hears no key";
  node->release();
}

}  // namespace
}  // namespace gv::test
