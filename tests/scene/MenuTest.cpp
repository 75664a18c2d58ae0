/*
 * Drives a menu with touches and checks which item looks pressed, which callback runs and what
 * reaches the layer below. Both items append their sender to one list while the layer's listener
 * counts in layerHeard, so those two tell a handled touch from one that fell through. The touch
 * helpers step the host themselves, so a check can follow each of them directly.
 */
#include <functional>
#include <vector>

#include "SceneFileFixture.h"
#include "gv/event/EventDispatcher.h"
#include "gv/menu/Menu.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"

namespace gv::test {
namespace {

// A menu with a sound item (90 x 90 at (200, 200), normal "soundOn.png", pressed
// "soundOff.png") and a home item (100 x 100 at (400, 200), no pressed picture), over a
// layer that claims every touch reaching it.
class MenuTest : public SceneFileFixture {
 protected:
  void SetUp() override {
    SceneFileFixture::SetUp();
    listenBelowWidgets();
    sound = MenuItemImage::create("soundOn.png", "soundOff.png",
                                  [this](Ref* sender) { senders.push_back(sender); });
    sound->setPosition(200, 200);
    home =
        MenuItemImage::create("home.png", "", [this](Ref* sender) { senders.push_back(sender); });
    home->setPosition(400, 200);
    menu = Menu::create({sound, home});
    layer->addChild(menu);
  }

  // Input is posted: each of these also runs the tick that delivers it.
  void down(Vec2 point) {
    host->touchDown(point);
    host->step();
  }
  void move(Vec2 point) {
    host->touchMove(point);
    host->step();
  }
  void up(Vec2 point) {
    host->touchUp(point);
    host->step();
  }
  void cancel() {
    host->touchCancel();
    host->step();
  }
  void tap(Vec2 point) {
    host->tap(point);
    host->step();
  }

  MenuItemImage* sound = nullptr;
  MenuItemImage* home = nullptr;
  Menu* menu = nullptr;
  std::vector<Ref*> senders;
};

TEST_F(MenuTest, ShowsThePressedPictureWhileHeldAndActivatesOnRelease) {
  down({210, 190});
  EXPECT_TRUE(sound->isSelected());
  EXPECT_FALSE(sound->getNormalImage()->isVisible());
  EXPECT_TRUE(sound->getPressedImage()->isVisible());
  EXPECT_TRUE(senders.empty());
  up({210, 190});
  EXPECT_FALSE(sound->isSelected());
  EXPECT_TRUE(sound->getNormalImage()->isVisible());
  EXPECT_FALSE(sound->getPressedImage()->isVisible());
  EXPECT_EQ(senders, std::vector<Ref*>{sound});
  // The layer claims what reaches it, so a count of 0 shows that the menu swallowed the touch.
  EXPECT_EQ(layerHeard, 0);

  // Without a pressed picture the normal one stays.
  down({400, 200});
  EXPECT_TRUE(home->getNormalImage()->isVisible());
  up({400, 200});
  EXPECT_EQ(senders, (std::vector<Ref*>{sound, home}));
}

// The item pressed first keeps the touch until it ends. Sliding off drops its pressed look, coming
// back restores it, and sliding onto another item does not hand the touch over, so that release
// activates neither.
TEST_F(MenuTest, OnlyAReleaseOnThePressedItemActivatesIt) {
  down({200, 200});
  move({300, 600});
  EXPECT_FALSE(sound->isSelected());
  EXPECT_TRUE(sound->getNormalImage()->isVisible());
  move({205, 205});
  EXPECT_TRUE(sound->isSelected());
  move({400, 200});  // onto the other item
  EXPECT_FALSE(sound->isSelected());
  EXPECT_FALSE(home->isSelected());
  up({400, 200});
  EXPECT_TRUE(senders.empty());

  down({200, 200});
  cancel();
  EXPECT_FALSE(sound->isSelected());
  EXPECT_TRUE(senders.empty());
}

TEST_F(MenuTest, IgnoredTouchesFallThroughToWhatLiesBelow) {
  struct Case {
    const char* name;
    // Each change is undone after its tap, so a case starts from a working menu and tests one
    // obstacle alone.
    std::function<void()> change;
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"menu disabled", [&] { menu->setEnabled(false); }, [&] { menu->setEnabled(true); }},
      {"menu hidden", [&] { menu->setVisible(false); }, [&] { menu->setVisible(true); }},
      {"menu's parent hidden", [&] { layer->setVisible(false); }, [&] { layer->setVisible(true); }},
      {"item disabled", [&] { sound->setEnabled(false); }, [&] { sound->setEnabled(true); }},
      {"item hidden", [&] { sound->setVisible(false); }, [&] { sound->setVisible(true); }},
      {"item scaled to 0", [&] { sound->setScale(0); }, [&] { sound->setScale(1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layerHeard = 0;
    c.change();
    tap({200, 200});
    EXPECT_TRUE(senders.empty());
    EXPECT_FALSE(sound->isSelected());
    EXPECT_EQ(layerHeard, 1);
    c.undo();
  }
  // Shows that the undo steps really brought the item back; otherwise the silence in the cases
  // above would prove little.
  tap({200, 200});
  EXPECT_EQ(senders, std::vector<Ref*>{sound});
}

TEST_F(MenuTest, ReplacedPicturesToggleASoundButton) {
  bool soundOn = true;
  sound->setCallback([&](Ref* sender) {
    auto* item = static_cast<MenuItemImage*>(sender);
    soundOn = !soundOn;
    // The pictures are swapped while the item is still handling its release. The child count of 2
    // further down shows that the old ones were removed, not just covered.
    item->setNormalImage(Sprite::create(soundOn ? "soundOn.png" : "soundOff.png"));
    item->setPressedImage(Sprite::create(soundOn ? "soundOff.png" : "soundOn.png"));
  });
  tap({200, 200});
  EXPECT_FALSE(soundOn);
  EXPECT_EQ(sound->getNormalImage()->getTextureFile(), "soundOff.png");
  EXPECT_EQ(sound->getPressedImage()->getTextureFile(), "soundOn.png");
  EXPECT_EQ(sound->getChildrenCount(), 2u);
  EXPECT_TRUE(sound->getNormalImage()->isVisible());
  EXPECT_FALSE(sound->getPressedImage()->isVisible());
  EXPECT_EQ(sound->getContentSize(), Size(76, 76));

  // The second tap is split into press and release to see that the new pressed picture is the one
  // shown while held.
  down({200, 200});
  EXPECT_EQ(sound->getPressedImage()->getTextureFile(), "soundOn.png");
  EXPECT_TRUE(sound->getPressedImage()->isVisible());
  up({200, 200});
  EXPECT_TRUE(soundOn);
  EXPECT_EQ(sound->getNormalImage()->getTextureFile(), "soundOn.png");
}

// The callback takes away the menu whose touch is still being delivered. The extra ticks give
// anything put off until later a chance to run, and the second tap then goes to the layer, which
// had heard nothing before.
TEST_F(MenuTest, ACallBackMayRemoveTheMenu) {
  sound->setCallback([&](Ref* sender) {
    senders.push_back(sender);
    menu->removeFromParent();
  });
  tap({200, 200});
  host->step(2);
  EXPECT_EQ(senders.size(), 1u);
  tap({200, 200});
  EXPECT_EQ(senders.size(), 1u);
  EXPECT_EQ(layerHeard, 1);
}

}  // namespace
}  // namespace gv::test
