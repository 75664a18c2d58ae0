// Scene 7 of the story, free play: the player opens one of four categories (necklaces,
// crowns, shoes, dresses), pages through twelve thumbnails and taps one; a copy of it flies
// onto the bride, stars burst where it lands, and the capture button saves her photo.
#pragma once

#include <utility>
#include <vector>

#include "scenes/GameSceneFrame.h"
#include "scenes/PagedItemGrid.h"

namespace gv {
class Node;
class Sprite;
}  // namespace gv

class GamePlaySceneDressup : public Screen<GamePlaySceneDressup, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 7;
  static constexpr int kCategoryCount = 4;
  static constexpr int kPageCount = 6;
  static constexpr int kPerPage = 2;
  static constexpr double kFlightSeconds = 0.7;
  static constexpr int kFlightZOrder = 5;
  static constexpr int kStarsZOrder = 6;

  enum Category { Necklace, Crown, Shoes, Dress };
  struct Flight {
    float startScale;
    float endScale;
    const char* stars;
    const char* defaults[2];  // rig nodes the first choice hides, under "girl1"
  };
  static const Flight kFlights[kCategoryCount];

  GamePlaySceneDressup();
  ~GamePlaySceneDressup() override;

  const PagedItemGrid& getGrid() const { return grid; }
  gv::Node* getCategoryButton(int c) const { return categoryButtons[c]; }
  gv::Sprite* getPlacedItem(int c) const { return placedItems[c]; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void setScreenshotOverlaysVisible(bool visible) override;
  bool testsTouchGate() const override { return false; }

 private:
  void updateTexture(int category, const std::string& file, gv::Sprite* thumbnail,
                     gv::Sprite* target);
  void land(int category, const std::string& file, gv::Sprite* target);

  gv::Node* categoryButtons[kCategoryCount] = {};
  gv::Sprite* placedItems[kCategoryCount] = {};
  gv::Node* gridLeft = nullptr;
  PagedItemGrid grid;
};
