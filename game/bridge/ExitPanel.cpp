/*
 * Builds the exit dialog from a scene file under an owner's node and tells the owner which buttons
 * a touch lies on. For the promotion variant it reads the stored exit list, then the stored
 * picture path, which decides between showing the tiles and laying the default dialog over them.
 * The button and tile pointers are plain pointers into the loaded tree, while the root is held by
 * a counted reference. The row in adRow links the part of the picture on show to the package name
 * a tile opens.
 */
#include "bridge/ExitPanel.h"

#include <cstdlib>
#include <optional>

#include "base/Animations.h"
#include "base/StoredSettings.h"
#include "bridge/ExitList.h"
#include "bridge/StoreLink.h"
#include "gv/event/EventDispatcher.h"
#include "gv/node/Sprite.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/KeyValueStore.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace {

// A button the scene file did not give is null and counts as not hit. `point` is in the text
// node's space, as hitsAt converts it.
bool hits(const gv::Node* button, gv::Vec2 point) {
  return button != nullptr && button->getBoundingBox().containsPoint(point);
}

void openStorePage(std::string_view packageName) {
  if (std::optional<std::string> address = StoreLink::detailsAddress(packageName))
    gv::Stage::get().openUrl(*address);
}

}  // namespace

ExitPanel::~ExitPanel() {
  // The key listener has a fixed priority, not a node: it would outlive the owner.
  if (keyListener && gv::Stage::exists()) gv::Stage::get().events().removeListener(keyListener);
}

void ExitPanel::addKeyListener() {
  gv::Stage::get().events().addListener(keyListener, kKeyPriority);
}

// Replaces the root, the timeline, the text node and the yes and no buttons, but leaves
// rateUsButton and the tiles to the caller. When the file gives no tree it returns before changing
// a member.
bool ExitPanel::loadFile(gv::Node* owner, const char* file) {
  gv::Node* loaded = gv::SceneFile::loadNode(file);
  if (loaded == nullptr) return false;  // the loader has said why
  loaded->setPosition(320, 480);
  loaded->setAnchorPoint({0.5f, 0.5f});
  loaded->setGlobalZOrder(kGlobalZOrder);
  owner->addChild(loaded, 0);
  root = loaded;
  timeline = Animations::loadTimeline(file);
  timeline->runOn(loaded);
  timeline->gotoFrameAndPause(0);
  textNode = findChild(loaded, "text", file);
  noButton = findChild(textNode, "no", file);
  yesButton = findChild(textNode, "yes", file);
  return true;
}

bool ExitPanel::buildDefault(gv::Node* owner) { return loadFile(owner, kDefaultFile); }

bool ExitPanel::buildPromotion(gv::Node* owner) {
  if (!loadFile(owner, kPromotionFile)) return false;
  rateUsButton = findChild(textNode, "rateus", kPromotionFile);
  for (int i = 0; i < 2; ++i) {
    // The cast gives null for a node that is not a sprite, so each use of a tile tests it first.
    tiles[size_t(i)] =
        dynamic_cast<gv::Sprite*>(findChild(textNode, numbered("exitAd_", i), kPromotionFile));
  }
  readStoredExitList();

  const std::string imagePath =
      gv::Stage::get().store().getString(stored::exitImagePath.key, "NULL");
  if (imagePath == "NULL") {
    // Only the default dialog shows; its buttons alone may act, or taps where the hidden
    // tiles would be, in the other file's space, would open store pages.
    promotionRoot = root;
    // loadFile overwrites `root`, so the promotion's root is saved before the call. It does not
    // touch these members, so they are cleared here; hitsAt then reports no hit for them.
    rateUsButton = nullptr;
    tiles = {};
    loadFile(owner, kDefaultFile);
    return true;
  }
  for (gv::Sprite* tile : tiles) {
    if (tile != nullptr) tile->setTexture(imagePath);
  }
  chooseRow();
  return true;
}

void ExitPanel::readStoredExitList() {
  std::string problem;
  // The fallback "NULL" is a single field without commas, so parse refuses it as 1 of 4 names and
  // the panel keeps its empty names.
  const std::optional<ExitList> list = ExitList::parse(
      gv::Stage::get().store().getString(stored::rulesExitMetaResponce.key, "NULL"), &problem);
  if (!list) gv::log(logTag, "the stored exit list gives no names: %s", problem.c_str());
  if (list) {
    for (size_t i = 0; i < list->fields.size() && i < exitFields.size(); ++i)
      exitFields[i] = list->fields[i];
    packageNames = list->packageNames;
    imageAddress = list->imageAddress;
  }
  for (size_t i = 0; i < packageNames.size(); ++i) {
    packageNameValid[i] = StoreLink::isPackageName(packageNames[i]);
    // Without a list the reason is already in the log, so the empty names are not reported one by
    // one.
    if (list && !packageNameValid[i]) {
      gv::log(logTag, "package name %zu \"%s\" is not a package name; its tile opens nothing",
              i + 1, packageNames[i].c_str());
    }
  }
}

void ExitPanel::chooseRow() {
  // lrand48 gives no negative number, so the remainder is 0 or 1.
  if (hasTiles()) setAdRow(int(lrand48() % 2));
}

void ExitPanel::setAdRow(int row) {
  adRow = row == 0 ? 0 : 1;
  // The picture is used as two rows of two squares, 200 a side. Row 1 starts at top 200, so tile 1
  // then shows the square at (200, 200).
  const float top = float(kTileSide * adRow);
  if (tiles[0] != nullptr) tiles[0]->setTextureRect({0, top, kTileSide, kTileSide});
  if (tiles[1] != nullptr) tiles[1]->setTextureRect({kTileSide, top, kTileSide, kTileSide});
}

void ExitPanel::play(const char* animation) {
  if (timeline) timeline->play(animation, false);
}

ExitPanel::Hits ExitPanel::hitsAt(gv::Vec2 worldPoint) const {
  Hits found;
  if (textNode == nullptr) return found;
  const gv::Vec2 point = textNode->convertToNodeSpace(worldPoint);
  found.no = hits(noButton, point);
  found.rateUs = hits(rateUsButton, point);
  for (size_t i = 0; i < tiles.size(); ++i) found.tiles[i] = hits(tiles[i], point);
  found.yes = hits(yesButton, point);
  return found;
}

void ExitPanel::openTileStorePage(int tile) const {
  // Names run row by row: tile 1 on row 1 gives 1 + 2 * 1 = 3, the fourth name. This must match
  // the squares setAdRow cuts.
  const size_t index = size_t(tile) + 2 * size_t(adRow);
  if (index >= packageNames.size() || !packageNameValid[index]) return;
  openStorePage(packageNames[index]);
}

void ExitPanel::openThisGamesStorePage() { openStorePage(StoreLink::kThisGame); }
