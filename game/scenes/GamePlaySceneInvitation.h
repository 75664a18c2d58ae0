// Scene 2 of the story: the bride and her two friends have lunch (the player feeds each
// girl a treat by dragging it to her mouth), go shopping (seven items dragged into a cart),
// and design the invitation card (a card, a decoration and a ribbon picked from the paged
// grid, then done). The story page "book1.csb" and the level panel for level 2 close it.
#pragma once

#include <string>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/PagedItemGrid.h"

namespace gv {
class Node;
class Sprite;
class Timeline;
}  // namespace gv

class GamePlaySceneInvitation : public Screen<GamePlaySceneInvitation, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 2;
  static constexpr int kToolCount = 15;
  // The card's grid: three parts of three pages of two.
  static constexpr int kPageCount = 3;
  static constexpr int kPerPage = 2;
  static constexpr int kPartCount = 3;
  static constexpr int kPartButtonFirst = 12;
  static constexpr int kPartButtonCount = 3;
  static constexpr gv::Rect kCart{103, 279, 300, 120};
  static constexpr gv::Vec2 kInTheCart{281, 436};

  enum class Step {
    StartLunch,  // tap the bobbing button
    FeedGirl1,   // treat 0 to the bride
    FeedGirl3,   // treat 1 to the fair friend
    FeedGirl2,   // treat 2 to the dark-haired friend
    EndLunch,    // tap the second button
    Shopping,    // seven items into the cart, in order
    CardDesign,  // parts from the grid, then done
  };
  // The tools, in the frame's order.
  enum Tool {
    StartButton,
    ShoppingButton,
    FirstTreat = 2,
    FirstItem = 5,
    LastItem = 11,
    FirstPartButton = 12
  };
  // The groups "ani1".."ani8", the scene's panels, in the order of their files in the scene's
  // profile row.
  enum Group { Drapes = 1, Lunch, Popup0, Popup1, Shop, Card, Popup2, ShopArrow };

  // One treat of the lunch.
  struct Treat {
    int tool;
    int girl;  // character k: 0 "girl1", 1 "girl2", 2 "girl3"
    gv::Rect mouth;
    gv::Vec2 bite;
    const char* chewing;
    const char* voice;
  };
  static const Treat kTreats[3];
  // Where a treat or item let go away from its target flies back to, by `subStep` 2..11.
  static const gv::Vec2 kReturnPoints[10];

  GamePlaySceneInvitation();
  ~GamePlaySceneInvitation() override;

  // The design's word for the scene's panels.
  gv::Node* getGroup(int n) const { return getPanel(n); }
  gv::Timeline* getGroupTimeline(int n) const { return getPanelTimeline(n); }
  const PagedItemGrid& getGrid() const { return grid; }
  gv::Sprite* getPlacedPart(int c) const { return placedParts[c]; }
  gv::Node* getDoneButton() const { return doneButton; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  bool dropTarget(int tool, gv::Vec2& where) const override;
  void onToolDropped(int tool) override;

 private:
  void startLunch();
  void pickUpTreat();
  void feed(const Treat& treat);
  void endLunch();
  void pickUpItem();
  void putInCart();
  void itemInCart();
  void finishCard();
  // The card's rules in their order: done (and on), a part button, the grid.
  void designCard(gv::Vec2 p);
  void bringButtonBack(int tool);
  void sendButtonAway(int tool);

  gv::Node* doneButton = nullptr;
  gv::Sprite* placedParts[kPartCount] = {};
  PagedItemGrid grid;
};
