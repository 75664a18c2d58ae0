/*
 * Lets the player dress a character from a grid of thumbnails. A touch goes to the grid, which
 * reports a category, an item and its thumbnail; updateTexture flies a copy of the picture to the
 * matching placed sprite, and land then shows it there and hides the default parts. One category
 * number indexes the buttons, the grid's folders, the placed sprites and kFlights, so their orders
 * must agree. findSceneNodes has to fill them all before touch input opens.
 */
#include "scenes/GamePlaySceneDressup.h"

#include "gv/action/Call.h"
#include "gv/action/EaseCubicInOut.h"
#include "gv/action/MoveTo.h"
#include "gv/action/ScaleTo.h"
#include "gv/action/Sequence.h"
#include "gv/action/Spawn.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr int kBride = 0;
constexpr double kStarsSeconds = 5;

// A node's position carried from its parent's space into `layer`'s.
gv::Vec2 inLayer(const gv::Node* layer, const gv::Node* node) {
  // A node's position is given in its parent's space, so the way to world space goes through the
  // parent; without a parent the position is taken as world space already.
  const gv::Node* parent = node->getParent();
  const gv::Vec2 world =
      parent != nullptr ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
  return layer->convertToNodeSpace(world);
}

}  // namespace

// One row per Category, in enum order. The copy goes from the first scale to the second during the
// flight: a crown shrinks from 1 to 0.764, a dress grows from 0.1822 to 1.07. Empty braces leave
// both paths null, and land skips null paths.
const GamePlaySceneDressup::Flight GamePlaySceneDressup::kFlights[kCategoryCount] = {
    {1, 0.495f, "particles/stars8.plist", {}},
    {1, 0.764f, "particles/stars8.plist", {"full/lower/upper/face/hair/hairs2_19"}},
    {0.4286f,
     1,
     "particles/stars9.plist",
     {"full/lower/shoesL/shoeL_35", "full/lower/shoesR/shoeR_36"}},
    {0.1822f,
     1.07f,
     "particles/stars10.plist",
     {"full/lower/upper/dress/dress_4", "full/lower/upper/dress/dress1_5"}},
};

GamePlaySceneDressup::GamePlaySceneDressup() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneDressup::~GamePlaySceneDressup() = default;

void GamePlaySceneDressup::findSceneNodes() {
  if (gv::Node* clock = findNode("clock")) {
    makeClockLive(findNode("needleSecond", clock), findNode("needleMinute", clock),
                  findNode("needleHour", clock));
  }
  findNumbered(categoryButtons, "btn", 0);
  for (gv::Node* button : categoryButtons) addTool(button);
  // Six pages of two slots make twelve items in each folder.
  grid.build(findNode("grid"),
             {.pages = kPageCount,
              .slots = {{117, 340}, {118, 173}},
              .folders = {"dressupScene/0-necklace/", "dressupScene/1-crown/",
                          "dressupScene/2-shoes/", "dressupScene/3-dress/"}},
             *this, profile.mainFile);
  gridLeft = findNode("gridLeft");
  const char* placed[kCategoryCount] = {
      "girl1/full/lower/upper/dress/dressupPlaced0",
      "girl1/full/lower/upper/face/hair/dressupPlaced1",
      "girl1/full/lower/shoesL/dressupPlaced2",
      "girl1/full/lower/upper/dress/dressupPlaced3",
  };
  // The cast gives null for a missing node or one that is no sprite; updateTexture then returns
  // before anything flies.
  for (int c = 0; c < kCategoryCount; ++c)
    placedItems[c] = dynamic_cast<gv::Sprite*>(findNode(placed[c]));
}

gv::Vec2 GamePlaySceneDressup::offstagePosition(int /*k*/, gv::Vec2 /*home*/) const {
  return {-200, 380};
}

void GamePlaySceneDressup::playIntro() {
  playEffect("dressup/s-start.mp3");
  // The scene's grid enters as the bride settles into her idle.
  std::vector<Cue> afterArrival = {
      {0, [this] { sceneTimeline->play("enter", false); }},
      {1.4,
       [this] {
         enableTouch();
         startRandomExpressions();
       }},
  };
  // Touch opens in the last cue, 1.4 seconds after the grid's "enter" clip starts.
  runChain(followedBy(characterArrival(kBride, 0, false), std::move(afterArrival)));
}

bool GamePlaySceneDressup::onTaskTouch(gv::Vec2 p) {
  tapItemGrid(grid, categoryButtons, p, [this](int category, int item, gv::Sprite* thumbnail) {
    updateTexture(category, grid.itemFile(category, item), thumbnail, placedItems[category]);
    captureButton->setScale(1);
  });
  return true;  // free play: a miss says nothing
}

void GamePlaySceneDressup::updateTexture(int category, const std::string& file,
                                         gv::Sprite* thumbnail, gv::Sprite* target) {
  if (thumbnail == nullptr || target == nullptr) return;  // the rig lacks it: already logged
  const Flight& flight = kFlights[category];
  // Both ends in the layer's own space, so the copy lands on the item under the squeeze.
  const gv::Vec2 from = inLayer(this, thumbnail);
  const gv::Vec2 to = inLayer(this, target);

  // The landing runs 0.7 seconds later, so its lambda keeps its own copy of the file name; the
  // caller's string may be gone by then.
  gv::Sprite* copy = gv::Sprite::create(file);
  copy->setAnchorPoint(target->getAnchorPoint());  // it lands where the item will show
  copy->setPosition(from);
  copy->setScale(flight.startScale);
  addChild(copy, kFlightZOrder);

  gv::ParticleSystem* stars = gv::ParticleSystem::create(flight.stars);
  stars->setPosition(to);
  addChild(stars, kStarsZOrder);
  // The emitter waits silent at the landing point until resetSystem starts the burst.
  stars->stopSystem();

  copy->runAction(gv::Sequence::create(
      {// One curve for both: the same ease on two actions of one length.
       gv::Spawn::create(
           {gv::EaseCubicInOut::create(gv::MoveTo::create(kFlightSeconds, to)),
            gv::EaseCubicInOut::create(gv::ScaleTo::create(kFlightSeconds, flight.endScale))}),
       gv::Call::create([this, category, file, target, stars, copy] {
         runChain({
             {0, [this] { playRandomExpression("sparkle_", 0, 3); }},
             {0.1, [this] { playRandomExpression("dressup/r", 0, 4); }},
         });
         // The placed sprite takes over the picture first; the copy, on which this sequence runs,
         // is removed last.
         land(category, file, target);
         stars->resetSystem();
         // Each choice creates its own emitter, so each has to be taken out again or they would
         // pile up on the layer.
         runChain({{kStarsSeconds, [stars] { stars->removeFromParent(); }}});
         copy->removeFromParent();
       })}));
}

// Safe to repeat for a category: a later choice replaces the texture and hides nodes that are
// hidden already.
void GamePlaySceneDressup::land(int category, const std::string& file, gv::Sprite* target) {
  target->setTexture(file);  // the whole picture: its rectangle is reset with it
  target->setVisible(true);
  gv::Node* bride = character(kBride).node;
  for (const char* path : kFlights[category].defaults) {
    if (path == nullptr || bride == nullptr) continue;
    if (gv::Node* node = findNode(path, bride)) node->setVisible(false);
  }
}

void GamePlaySceneDressup::setScreenshotOverlaysVisible(bool visible) {
  if (!visible) grid.close();  // and it stays closed after the photo
  for (gv::Node* button : categoryButtons) {
    if (button != nullptr) button->setVisible(visible);
  }
  if (gridLeft != nullptr) gridLeft->setVisible(visible);
}
