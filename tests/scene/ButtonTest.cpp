/*
 * Plays touches through the headless host into a Button and compares the phases its listener heard
 * with the expected sequence. Touches posted on the host wait for host->step(), so the checks come
 * after a step. The listener set by addButton appends to heard, while the layer's listener counts
 * in layerHeard the touches that no widget took. Read together, the two tell a swallowed touch
 * from one that fell through.
 */
#include <functional>
#include <vector>

#include "SceneFileFixture.h"
#include "gv/event/EventDispatcher.h"
#include "gv/ui/Button.h"

namespace gv::test {
namespace {

using Type = Button::TouchEventType;

// A 100 x 100 button at (320, 480) inside a holder node, over a layer that claims every
// touch reaching it.
class ButtonTest : public SceneFileFixture {
 protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    listenBelowWidgets();
  }

  // The anchor is the centre, so the button covers (270, 430)..(370, 530) in its parent's space.
  // The listener writes into the fixture, so a test with several rounds clears heard between them.
  Button* addButton(Node* parent) {
    Button* button = Button::create("home.png");
    button->setPosition(320, 480);
    button->addTouchEventListener([this](Button* sender, Type type) {
      heard.push_back(type);
      lastSender = sender;
    });
    parent->addChild(button);
    return button;
  }

  std::vector<Type> heard;
  Button* lastSender = nullptr;
};

TEST_F(ButtonTest, HearsEveryPhaseOfATouchThatBeganInsideAndSwallowsIt) {
  Button* button = addButton(layer);
  host->touchDown({320, 480});
  host->touchMove({330, 490});
  host->touchMove({600, 900});  // leaving the box still reports the moves
  host->touchUp({600, 900});
  host->step();  // posted input arrives on the next tick
  EXPECT_EQ(heard, (std::vector<Type>{Type::Began, Type::Moved, Type::Moved, Type::Ended}));
  EXPECT_EQ(lastSender, button);
  EXPECT_EQ(layerHeard, 0);

  heard.clear();
  host->touchDown({300, 450});
  host->touchCancel();
  host->step();
  EXPECT_EQ(heard, (std::vector<Type>{Type::Began, Type::Canceled}));
}

TEST_F(ButtonTest, IgnoresTouchesItDoesNotTakeAndLetsThemThrough) {
  struct Case {
    const char* name;
    std::function<void(Node* holder, Button* button)> change;
    Vec2 point;
  };
  const Case cases[] = {
      {"outside its box", [](Node*, Button*) {}, {100, 100}},
      {"just past its right edge", [](Node*, Button*) {}, {371, 480}},
      {"disabled", [](Node*, Button* b) { b->setEnabled(false); }, {320, 480}},
      {"hidden", [](Node*, Button* b) { b->setVisible(false); }, {320, 480}},
      {"inside a hidden parent", [](Node* h, Button*) { h->setVisible(false); }, {320, 480}},
      {"scaled to 0", [](Node*, Button* b) { b->setScale(0); }, {320, 480}},
      {"zero height", [](Node*, Button* b) { b->setScaleY(0); }, {320, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* holder = Node::create();
    layer->addChild(holder);
    Button* button = addButton(holder);
    c.change(holder, button);
    heard.clear();
    layerHeard = 0;
    host->touchDown(c.point);
    // Wherever the touch began, it moves to and ends on the button's centre: a button that did not
    // take the beginning must not join in later.
    host->touchMove({320, 480});
    host->touchUp({320, 480});
    host->step();
    EXPECT_TRUE(heard.empty());
    // The layer counts beginnings only, so one whole touch adds 1.
    EXPECT_EQ(layerHeard, 1);
    // The next case puts its own button in the same spot, so this one has to leave first.
    holder->removeFromParent();
  }
}

TEST_F(ButtonTest, TakesTheTouchInItsParentsSpace) {
  Node* holder = Node::create();
  holder->setPosition(100, 100);
  holder->setScale(2);
  layer->addChild(holder);
  Button* button = addButton(holder);
  button->setPosition(50, 50);  // world box (100, 100)..(300, 300)
  // x 290 becomes (290 - 100) / 2 = 95 in the holder, inside 0..100. The later 310 becomes 105 and
  // misses, although its y fits.
  host->tap({290, 290});
  host->step();
  EXPECT_EQ(heard, (std::vector<Type>{Type::Began, Type::Ended}));
  heard.clear();
  host->tap({310, 150});
  host->step();
  EXPECT_TRUE(heard.empty());
}

TEST_F(ButtonTest, ButtonsOfSceneFilesTakeTouches) {
  Node* root = SceneFile::loadNode("kinds.csb");
  ASSERT_NE(root, nullptr);
  layer->addChild(root);
  auto* press = static_cast<Button*>(root->getChildByName("press"));
  std::vector<Type> pressHeard;
  press->addTouchEventListener([&](Button*, Type type) { pressHeard.push_back(type); });
  host->tap({20, 20});
  host->step();
  EXPECT_EQ(pressHeard, (std::vector<Type>{Type::Began, Type::Ended}));
  EXPECT_EQ(layerHeard, 0);
}

TEST_F(ButtonTest, SurvivesItsOwnRemovalAndListensAgainWhenItReenters) {
  Button* button = addButton(layer);
  // Removal drops the parent's hold on the button; this reference keeps it alive to be added
  // again.
  RefPtr<Button> keep(button);
  button->addTouchEventListener([&](Button* b, Type type) {
    heard.push_back(type);
    if (type == Type::Began) b->removeFromParent();
  });
  host->touchDown({320, 480});
  host->touchMove({330, 480});
  host->touchUp({330, 480});
  host->step();
  EXPECT_EQ(heard, std::vector<Type>{Type::Began});

  heard.clear();
  // A new listener replaces the old one, which would otherwise remove the button again on Began.
  button->addTouchEventListener([&](Button*, Type type) { heard.push_back(type); });
  layer->addChild(button);
  host->tap({320, 480});
  host->step();
  EXPECT_EQ(heard, (std::vector<Type>{Type::Began, Type::Ended}));
}

}  // namespace
}  // namespace gv::test
