// Scene 5 of the story: a manicure and a pedicure. On the hand the player soaps, rinses,
// dries, cuts the nails, removes the old polish and paints the new; on the foot she cuts,
// removes and paints again. The story page "book4.csb" and the level panel for level 5
// close the scene.
#pragma once

#include <span>

#include "gv/base/Geometry.h"
#include "gv/base/RefPtr.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/OpacityRub.h"

namespace gv {
class Node;
class ParticleSystem;
class Sprite;
class Timeline;
}  // namespace gv

class GamePlaySceneManicure : public Screen<GamePlaySceneManicure, GameSceneFrame> {
 public:
  static constexpr int kSceneNumber = 5;
  static constexpr gv::Rect kHandRect{247, 256, 150, 480};
  static constexpr gv::Rect kNailRect{255, 266, 160, 150};
  static constexpr gv::Rect kToeRect{230, 330, 150, 125};
  static constexpr int kOnAt = 231;  // a layer rubbed on: at or above
  static constexpr int kOffAt = 19;  // a layer rubbed off: at or below
  static constexpr int kHandLayers = 8;
  static constexpr int kToes = 5;

  enum class Step {
    HandButton,
    Soap,
    Shower,
    Towel,
    HandCutter,
    HandRemover,
    HandBrush,
    FootButton,
    FootCutter,
    FootRemover,
    FootBrush,
    Finished,
  };
  // The panels "ani0".."ani3", in the order of their files in the scene's profile row.
  enum Panel { Hand, HandArrows, Foot, FootArrows };
  enum Tool {
    Soap,
    Shower,
    Towel,
    HandCutter,
    HandRemover,
    HandBrush,
    FootCutter,
    FootRemover,
    FootBrush
  };

  // The layers a rub works on.
  enum class Layers { Hand, OldToePolish, ToePolish };
  // A drag task: its tool's sound while held, and the rub it makes: the way it rubs, the
  // layers first..last - 1 of its set, the one of them whose opacity says when it is done
  // (of several, the first nail, the fourth toe's old polish, the first toe's new polish),
  // and what follows.
  struct Drag {
    Step step;
    const char* sound;
    gv::Rect area;
    OpacityRub::Way way;
    Layers layers;
    int first;
    int last;
    int deciding;
    void (GamePlaySceneManicure::*done)();
  };
  static const Drag kDrags[6];

  GamePlaySceneManicure();
  ~GamePlaySceneManicure() override;

  gv::Sprite* getHandLayer(int i) const { return handLayers[i]; }
  gv::Sprite* getOldToePolish(int i) const { return oldToePolish[i]; }
  gv::Sprite* getToePolish(int i) const { return toePolish[i]; }
  gv::Node* getHandButton() const { return handButton; }
  gv::Node* getFootButton() const { return footButton; }
  gv::Node* getBottle(int panel, bool colour) const;

 protected:
  void findSceneNodes() override;
  void playIntro() override;
  bool onTaskTouch(gv::Vec2 p) override;
  void onToolMoved(int tool, gv::Vec2 p) override;
  void onToolDropped(int tool) override;

 private:
  // Step, what the touch must land on, what happens.
  static const TouchRule<GamePlaySceneManicure, Step> kTouchRules[11];
  bool onHandButton(gv::Vec2 p) const { return hits(handButton, p); }
  bool onFootButton(gv::Vec2 p) const { return hits(footButton, p); }
  // Tool `subStep`; the bottles count as parts of their tools.
  bool onTool(gv::Vec2 p) const;
  bool onToolOrRemover(gv::Vec2 p) const;
  bool onToolOrColour(gv::Vec2 p) const;

  // The answers to the touches; each says whether it claims the touch.
  bool pickUp();
  bool startHand();
  bool shower();
  bool cutHandNails();
  bool startFoot();
  bool cutToeNails();
  const Drag* currentDrag() const;
  void sendHome(int tool);
  void storeHomes(int first, int count);
  void rubStep(const Drag& drag);
  std::span<gv::Sprite* const> layersOf(Layers layers) const;
  // What follows each rub once it is done, its tool sent home.
  void soaped();
  void dried();
  void polishRemoved();
  void handPainted();
  void footPainted();
  bool onFootPanel() const { return step >= int(Step::FootButton); }

  gv::Node* handButton = nullptr;
  gv::Node* footButton = nullptr;
  gv::Sprite* handLayers[kHandLayers] = {};
  gv::Sprite* oldToePolish[kToes] = {};
  gv::Sprite* toePolish[kToes] = {};
  gv::ParticleSystem* soapBubbles = nullptr;
  gv::Node* bottles[2][2] = {};  // [hand, foot][remover, colour]
};
