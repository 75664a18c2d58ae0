// Scene 9 of the story: the bride and the groom get ready for the honeymoon. A tap starts
// a pop-up, the player answers the question pop-up twice, dials a number on the phone, and
// then drags ten items, in any order, into the suitcase; the bride comes back after the
// third and the groom after the seventh. The story page "book8.csb" and the level panel
// for level 9 close the scene.
#pragma once

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"

namespace gv {
class Node;
class Timeline;
}  // namespace gv

class GamePlayScenePacking : public Screen<GamePlayScenePacking, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 9;
  static constexpr int kItemCount = 10;
  static constexpr int kBoxCount = 3;
  static constexpr gv::Rect kReplyRect{81, 330, 500, 330};
  static constexpr gv::Rect kDialRect{162, 133, 324, 670};
  // Where a packed item flies: over the suitcase, then down into it.
  static constexpr gv::Vec2 kOverTheBox{126, 237};
  static constexpr gv::Vec2 kInTheBox{121, 106};

  // What the scene waits for; `step` holds its number.
  enum class Step {
    Start,         // a tap anywhere brings the pop-ups
    FirstAnswer,   // a tap on the question turns the first answer down
    SecondAnswer,  // a tap on the question takes the second
    Dialling,      // five keys on the phone
    Packing,       // ten items into the suitcase
    Finished,      // the story page and the level panel
  };
  // The panels "ani0".."ani3", in the order of their files in the scene's profile row.
  enum Panel { Phone, Question, Popup, Arrow };
  // The characters in the frame's order.
  enum { kGroom = 0, kBride = 1 };

  // Someone comes back to talk when so many items are packed.
  struct Visit {
    int packedItems;
    int character;
  };
  static constexpr Visit kVisits[] = {
      {3, kBride},
      {7, kGroom},
  };

  GamePlayScenePacking();
  ~GamePlayScenePacking() override;

  // The arrow points at the first item not packed; nothing once every item is.
  void checkArrow();
  // Item i flies into the suitcase, behind its front, and the arrow moves on.
  void putInBox(int i);

  gv::Node* getItem(int i) const { return getTool(i); }
  gv::Node* getBox(int i) const { return boxes[i]; }
  bool isPacked(int i) const { return packed[i]; }

 protected:
  void findSceneNodes() override;
  gv::Vec2 offstagePosition(int k, gv::Vec2 home) const override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  void onToolDropped(int tool) override;

 private:
  void start();
  void rejectFirstAnswer();
  void takeSecondAnswer();
  void callAndBringTheBox();
  bool pickUpItem(gv::Vec2 p);
  void pack(int i);
  void visit(int k);

  gv::Node* boxes[kBoxCount] = {};
  bool packed[kItemCount] = {};
};
