// Scene 6 of the story, free play: the player opens one of four make-up categories
// (lenses, eye shades, blush-on, lipstick), pages through twelve thumbnails and taps one
// onto the bride; after the first painted item the capture button saves her photo.
#pragma once

#include <utility>
#include <vector>

#include "scenes/GameSceneFrame.h"
#include "scenes/PagedItemGrid.h"

namespace gv {
class Node;
class Sprite;
}  // namespace gv

class GamePlaySceneMakeup : public Screen<GamePlaySceneMakeup, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 6;
  static constexpr int kCategoryCount = 4;
  static constexpr int kPageCount = 4;
  static constexpr int kPerPage = 3;

  enum Category { Lens, EyeShade, Blush, Lipstick };
  // How long a painted category's layer takes to fade in (lenses go on at once).
  static double paintSeconds(int category) { return category == Lipstick ? 3.335 : 7.18; }

  GamePlaySceneMakeup();
  ~GamePlaySceneMakeup() override;

  const PagedItemGrid& getGrid() const { return grid; }
  gv::Node* getCategoryButton(int c) const { return categoryButtons[c]; }
  gv::Sprite* getPlacedItem(int c) const { return placedItems[c]; }
  gv::Node* getBrush(int i) const { return brushes[i]; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void setScreenshotOverlaysVisible(bool visible) override;

 private:
  void putOn(int category, int item);
  void sayWellDone();

  gv::Node* categoryButtons[kCategoryCount] = {};
  gv::Sprite* placedItems[kCategoryCount] = {};
  gv::Node* gridLeft = nullptr;
  gv::Node* brushes[2] = {};
  PagedItemGrid grid;
  std::vector<std::pair<gv::Node*, bool>> shownBeforePhoto;
};
