// The level-complete panel a finished story scene lays over itself: the level picture, a
// cheer, one or two stars with their bursts, and home, replay and next. It also starts a
// story scene by its number (1 to 10), for the panel and the level map alike.
#pragma once

#include <string>
#include <vector>

#include "base/loadAd.h"
#include "gv/base/RefPtr.h"
#include "gv/event/EventListener.h"

namespace gv {
class Layer;
class Menu;
class Node;
class ParticleSystem;
class Timeline;
class Touch;
}  // namespace gv

class LevelUp : public loadAd {
 public:
  static constexpr int kLastLevel = 10;

  // `menu` (may be null) is disabled and hidden; `layer` is the scene underneath, recorded.
  static LevelUp* createLevelUp(gv::Menu* menu, gv::Layer* layer, int level);
  // The cheer and the stars; the buttons react from the following frame on.
  void showLevel();
  // Starts story scene `n` with the 0.5 s fade; a number with no scene changes nothing.
  static void runSceneNumber(int n);
  // True when story scene `n` exists, so a button that leads to it may act.
  static bool hasSceneNumber(int n);
  // What story scene `n`'s own file shows, and what the panel for `level` shows: for the
  // screen before to prefetch. Empty for a scene that does not exist.
  static std::vector<std::string> scenePictures(int n);
  static std::vector<std::string> panelPictures(int level);

  // Never claims the touch: the scene underneath hears it too.
  bool onTouchBegan(gv::Touch* touch);

  bool isReady() const { return ready; }
  int getLevel() const { return level; }
  gv::Node* getPanel() const { return panel; }
  gv::Timeline* getPanelTimeline() const { return panelTimeline; }

 private:
  LevelUp() = default;
  bool setUpPanel(gv::Menu* menu, gv::Layer* layer, int level);

  gv::Node* replayButton = nullptr;
  gv::Node* homeButton = nullptr;
  gv::Node* nextButton = nullptr;
  gv::Node* bg = nullptr;
  int level = 0;
  gv::Layer* sceneLayer = nullptr;  // not owned
  gv::Node* panel = nullptr;
  gv::RefPtr<gv::Timeline> panelTimeline;
  gv::ParticleSystem* starParticles[3] = {nullptr, nullptr, nullptr};
  bool ready = false;
};
