// Scene 3 of the story: the bride gets the wedding lunch room ready. The player brushes
// two spider webs away, wipes a stain with a wet sponge, dusts, puts two sets of four
// chairs in place (one tap a chair, in order), sets three flower vases and opens the menu
// card; the story page "book2.csb" and the level panel for level 3 close the scene.
#pragma once

#include <string>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/OpacityRub.h"

namespace gv {
class Node;
class ParticleSystem;
class Timeline;
}  // namespace gv

class GamePlaySceneCleaning : public Screen<GamePlaySceneCleaning, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 3;
  static constexpr int kToolCount = 14;
  static constexpr int kDirtCount = 4;
  // The rubs' thresholds: each rub steps while above its stop and is done at 9 or less.
  static constexpr int kWebStop = 8;
  static constexpr int kStainStop = 7;
  static constexpr int kDustStop = 8;
  static constexpr int kCleanAt = 9;
  // On release: both webs below 11 leave the brush where it fell; a web below 10 loses its arrow.
  static constexpr int kWebsNearlyClean = 11;
  static constexpr int kWebArrowGone = 10;
  static constexpr float kBrushScale = 0.38f;  // the web brush at rest
  static constexpr float kPadScale = 0.3f;     // the sponge and the duster at rest
  static constexpr float kHeldScale = 0.6f;

  enum class Step {
    TapAnywhere,  // the intro is over: a tap brings the first pop-up
    Webs,         // brush both webs
    Stain,        // wipe the stain
    Dust,         // dust the table
    ChairsOne,    // the four chairs of the first set, in order
    ChairsTwo,    // the four chairs of the second set
    Vase0,
    Vase1,
    Vase2,
    MenuCard,  // tap the menu card; then the story page and the panel
  };
  // The tools, in the frame's order: the three cleaning tools, the chairs, the vases.
  enum Tool { Brush, Sponge, Duster, FirstChair = 3, SecondSetChair = 7, FirstVase = 11 };
  enum Dirt { Web0, Web1, Stain, Dust };

  GamePlaySceneCleaning();
  ~GamePlaySceneCleaning() override;

  // The design's word for the scene's panels.
  gv::Node* getGroup(int n) const { return getPanel(n); }
  gv::Timeline* getGroupTimeline(int n) const { return getPanelTimeline(n); }
  gv::Node* getDirt(int i) const { return dirt[i]; }
  gv::ParticleSystem* getParticles(int i) const { return particles[i]; }

 protected:
  void findSceneNodes() override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  bool dropTarget(int tool, gv::Vec2& where) const override;
  void onToolDropped(int tool) override;

 private:
  void start();
  void pickUp();
  void placeChair(int set);
  void setVase();
  void openMenuCard();
  void websDone();
  void stainDone();
  void dustDone();
  void setArrowVisible(int arrow, bool visible);  // "arrow1", "arrow2" of the hints

  gv::Node* dirt[kDirtCount] = {};
  gv::ParticleSystem* particles[2] = {};  // "dustP0" under the sponge, "dustP1" under the duster
  OpacityRub webs{OpacityRub::Way::Off, kCleanAt};
  OpacityRub stain{OpacityRub::Way::Off, kCleanAt};
  OpacityRub dust{OpacityRub::Way::Off, kCleanAt};
};
