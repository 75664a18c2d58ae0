// Scene 4 of the story: the bride's face treatment. The player rubs a face mask on, rinses
// it off with the shower, rubs her face dry with the towel, puts orange slices on her eyes
// while a clock ticks, steams her face, and in a close-up removes stray hairs, treats dark
// circles with drops and removes pimples, each close-up tool tapped twice. The story page
// "book3.csb" and the level panel for level 4 close the scene.
#pragma once

#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/OpacityRub.h"

namespace gv {
class Node;
class Sprite;
class Timeline;
}  // namespace gv

class GamePlaySceneSpa : public Screen<GamePlaySceneSpa, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 4;
  static constexpr gv::Rect kFaceRect{262, 544, 210, 250};
  static constexpr int kMaskOnAt = 231;   // face layer 0 rubbed on: at or above
  static constexpr int kTowelOffAt = 19;  // face layer 2 rubbed off: at or below
  static constexpr int kTreatmentTools = 5;
  static constexpr int kCloseUpTools = 3;
  static constexpr int kCloseUpTasks = 6;

  // What the scene waits for; `step` holds its number.
  enum class Step {
    Start,         // a tap anywhere
    Mask,          // rub the mask on
    Shower,        // tap the shower
    Towel,         // rub the face dry
    OrangeSlices,  // tap the slices
    Steamer,       // tap the steamer
    HairRemoval,   // the hair tool, twice
    Drops,         // the drops, twice
    Pimples,       // the pimple tool, twice
    Finished,      // the story page and the level panel
  };
  // The panels "ani0".."ani3", in the order of their files in the scene's profile row.
  enum Panel { Popup, Treatment, Arrows, CloseUp };
  // The frame's tool indices: treatment tools 0..4, then close-up tools 0..2.
  enum Tool {
    MaskTool,
    ShowerTool,
    TowelTool,
    SlicesTool,
    SteamerTool,
    HairTool,
    DropsTool,
    PimpleTool
  };

  // One close-up sub-task, by the sub-task k it starts from (0..5): its closing delay, and
  // the sounds it plays, each after the one before.
  struct CloseUpTask {
    double closingDelay;
    const char* sound;
    bool loops;                   // played looping, then all effects stop
    std::vector<double> soundAt;  // waits before each play (looping: the play, then the stop)
  };
  static const CloseUpTask kCloseUpTasksTable[kCloseUpTasks];

  GamePlaySceneSpa();
  ~GamePlaySceneSpa() override;

  gv::Sprite* getFaceLayer(int i) const { return faceLayers[i]; }
  gv::Sprite* getSlice(int i) const { return slices[i]; }

 protected:
  void findSceneNodes() override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  void onToolDropped(int tool) override;

 private:
  void start();
  // Picks up tool `subStep`: the arrows' hint plays to the end of `hint`, the rub sound loops.
  void pickUp(const std::string& hint, const std::string& rubSound);
  void shower();
  void orangeSlices();
  void steamer();
  void closeUpTask();
  void maskDone();
  void towelDone();

  gv::Sprite* faceLayers[3] = {};
  gv::Sprite* slices[2] = {};
  OpacityRub maskRub{OpacityRub::Way::On, kMaskOnAt};
  OpacityRub towelRub{OpacityRub::Way::Off, kTowelOffAt};
};
