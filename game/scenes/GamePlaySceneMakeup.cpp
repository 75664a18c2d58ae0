/*
 * Lets the player make up the bride in free order, with no step to complete. A tap goes through
 * onTaskTouch to the paged grid, which calls putOn with a category and an item; putOn changes the
 * texture of that category's layer on her face, at once for lenses and with a fade for the painted
 * ones. Touch stays closed while a layer fades. For a photo the controls and brushes are hidden,
 * then given back the visibility they had.
 */
#include "scenes/GamePlaySceneMakeup.h"

#include "gv/action/Call.h"
#include "gv/action/FadeTo.h"
#include "gv/action/Sequence.h"
#include "gv/node/Node.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"

namespace {

constexpr int kBride = 0;
constexpr const char* kFacePath = "full/lower/upper/face";

}  // namespace

GamePlaySceneMakeup::GamePlaySceneMakeup() : Screen(*findSceneProfile(kSceneNumber)) {}

GamePlaySceneMakeup::~GamePlaySceneMakeup() = default;

void GamePlaySceneMakeup::findSceneNodes() {
  if (gv::Node* clock = findNode("clock")) {
    makeClockLive(findNode("needleSecond", clock), findNode("needleMinute", clock),
                  findNode("needleHour", clock));
  }
  captureReady = true;
  findNumbered(categoryButtons, "btn", 0);
  for (gv::Node* button : categoryButtons) addTool(button);
  // The folders stand in the order of Category, since putOn uses the same number for the file and
  // for the layer. Three slots on four pages give a category its twelve items.
  grid.build(findNode("grid"),
             {.pages = kPageCount,
              .slots = {{117, 364}, {117, 258}, {117, 153}},
              .folders = {"makeupScene/0-lens/", "makeupScene/1-eyeshades/",
                          "makeupScene/2-blushon/", "makeupScene/3-lips/"}},
             *this, profile.mainFile);
  gridLeft = findNode("gridLeft");
  brushes[0] = findNode("brush");
  brushes[1] = findNode("brush_0");

  const std::string face = std::string("girl1/") + kFacePath;
  // A missing node, or one that is not a sprite, leaves null here; putOn checks for that before it
  // touches the layer.
  placedItems[Lens] = dynamic_cast<gv::Sprite*>(findNode("girl1/" + std::string(kEyePath)));
  placedItems[EyeShade] = dynamic_cast<gv::Sprite*>(findNode(face + "/eyesFront/makeupPlaced1"));
  placedItems[Blush] = dynamic_cast<gv::Sprite*>(findNode(face + "/makeupPlaced2"));
  placedItems[Lipstick] = dynamic_cast<gv::Sprite*>(findNode(face + "/lips/makeupPlaced3"));
}

gv::Vec2 GamePlaySceneMakeup::offstagePosition(int /*k*/, gv::Vec2 /*home*/) const {
  return {-300, 51};
}

void GamePlaySceneMakeup::playIntro() {
  playEffect("makeup/s-start.mp3");
  // As the bride settles into her idle her lips open and the scene's grid enters.
  Character& bride = character(kBride);
  std::vector<Cue> afterArrival = {
      {0,
       [this, &bride] {
         if (placedItems[Lipstick] != nullptr) placedItems[Lipstick]->setVisible(true);
         if (bride.node != nullptr) {
           const std::string lips = std::string(kFacePath) + "/lips/";
           if (gv::Node* open = findNode(lips + "lipOpt", bride.node)) open->setVisible(true);
           if (gv::Node* closed = findNode(lips + "lip2_33", bride.node)) closed->setVisible(false);
         }
         sceneTimeline->play("enter", false);
       }},
      {1.4,
       [this] {
         enableTouch();
         startRandomExpressions();
       }},
  };
  runChain(followedBy(characterArrival(kBride, 0, false), std::move(afterArrival)));
}

bool GamePlaySceneMakeup::onTaskTouch(gv::Vec2 p) {
  tapItemGrid(grid, categoryButtons, p,
              [this](int category, int item, gv::Sprite* /*thumbnail*/) { putOn(category, item); });
  return true;  // free play: a miss says nothing
}

void GamePlaySceneMakeup::putOn(int category, int item) {
  const std::string file = grid.itemFile(category, item);
  gv::Sprite* placed = placedItems[category];
  // Lenses need no fade, so this branch ends before touch is closed. It also leaves the capture
  // button as it is: that is scaled to 1 after a painted layer.
  if (category == Lens) {
    if (placed != nullptr) placed->setTexture(file);
    sayWellDone();
    return;
  }
  // Touch stays closed for the whole fade, 3.335 seconds for lipstick and 7.18 for the other two,
  // so a second item cannot start on the same layer meanwhile.
  disableTouch();
  tapSparkle->stopSystem();
  sceneTimeline->play(numbered("b", category), false);
  if (placed == nullptr) {
    enableTouch();  // the rig lacks the layer (already logged): nothing to wait for
    return;
  }
  placed->setTexture(file);
  // Made transparent before it is shown, or the new texture could appear at full strength before
  // fading in.
  placed->setOpacity(0);
  placed->setVisible(true);
  placed->runAction(
      gv::Sequence::create({gv::FadeIn::create(paintSeconds(category)), gv::Call::create([this] {
                              sayWellDone();
                              captureButton->setScale(1);
                              enableTouch();
                            })}));
}

void GamePlaySceneMakeup::sayWellDone() {
  runChain({
      {0, [this] { playRandomExpression("sparkle_", 0, 3); }},
      {0.1, [this] { playRandomExpression("makeup/r", 0, 4); }},
  });
}

// Hiding and showing must alternate: a second hide in a row would record the nodes as already
// hidden, and the next show would leave them so.
void GamePlaySceneMakeup::setScreenshotOverlaysVisible(bool visible) {
  if (!visible) {
    grid.close();  // and it stays closed after the photo
    // The brushes show only while they paint: each node comes back as it was, so a photo
    // never leaves a resting brush on the bride's face.
    shownBeforePhoto.clear();
    for (gv::Node* node : {categoryButtons[0], categoryButtons[1], categoryButtons[2],
                           categoryButtons[3], gridLeft, brushes[0], brushes[1]}) {
      if (node == nullptr) continue;
      shownBeforePhoto.emplace_back(node, node->isVisible());
      node->setVisible(false);
    }
    return;
  }
  for (const auto& [node, shown] : shownBeforePhoto) node->setVisible(shown);
  shownBeforePhoto.clear();
}
