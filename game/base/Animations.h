// The toolkit every screen inherits: the two input gates, scene changes with their fade,
// moving, shaking and eye following, timeline queries and the small helpers the scenes call
// all the time. Its own sounds go through toolkitSound; the screen's go through loadAd's Music.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Music.h"
#include "base/TimedChain.h"
#include "base/loadBanner.h"
#include "gv/base/Geometry.h"

namespace gv {
class Action;
class Node;
class Scene;
class Timeline;
}  // namespace gv

class Animations : public loadBanner {
 public:
  static constexpr double kSceneFadeSeconds = 0.5;
  static constexpr double kHomeMoveSeconds = 0.5;
  static constexpr float kDesignWidth = 640;
  static constexpr float kDesignHeight = 960;

  // Opens scene input ("touchState" true): creating any screen or overlay reopens it.
  Animations();
  ~Animations() override;

  void secondConstructor();
  void secondDestructor() {}

  // The per-screen gate. A scheduled opening is never cancelled.
  void disableTouch();
  void enableTouch(float delay);
  void enableTouch();
  // The scene-wide gate, kept in the store and shared by every screen.
  static void disableSceneTouch();
  static void enableSceneTouch();
  static bool isSceneTouchEnable();

  // Replace the running scene through a 0.5 s fade; the second shows no interstitial.
  static void runScene(gv::Scene* scene);
  static void runWithInterScene(gv::Scene* scene);

  static void resetPosition(gv::Node* node, gv::Vec2 position, bool stopFirst);
  static void resetPosition(gv::Node* node, gv::Vec2 position);
  static void shakeNode(gv::Node* node, float dx, float dy, float duration);
  // Moves an eye from `home` toward `touch` (world coordinates), at most maxOffset per axis.
  // Runs on every touch move: allocates nothing.
  static void iMover(float maxOffset, gv::Node* node, gv::Vec2 home, gv::Vec2 touch);
  // 1..4 for the quadrant of b seen from a, 0 when they share an x or a y.
  static int getQuardent(gv::Vec2 a, gv::Vec2 b);

  // For a name the timeline lacks: the current frame and 0, with one log line.
  static int getLastFrame(gv::Timeline* timeline, const std::string& name);
  static int getAnimationTotalFrames(gv::Timeline* timeline, const std::string& name);

  // The child's box with its origin carried into the parent's parent space.
  static gv::Rect getChildRect(gv::Node* parent, gv::Node* child);
  static void makeClockLive(gv::Node* secondHand, gv::Node* minuteHand, gv::Node* hourHand);
  static void setPositionScreenLeft(gv::Node* node, gv::Vec2 position, float duration);
  static void setPositionScreenRight(gv::Node* node, gv::Vec2 position, float duration);
  static void setPositionScreenButtom(gv::Node* node, gv::Vec2 position, float duration);
  // Plays prefix + (random mod count + base) + ".mp3" through toolkitSound.
  void playRandomExpression(const std::string& prefix, int base, int count);

  // A timed chain (base/TimedChain.h) run on this screen, or on `node`.
  gv::Action* runChain(const std::vector<Cue>& cues);
  static gv::Action* runChainOn(gv::Node* node, const std::vector<Cue>& cues);
  // The timeline of `file`; when the file cannot give one (the loader has said why), an
  // empty timeline, so rules that play it go on without it.
  static gv::Timeline* loadTimeline(const std::string& file);

  // Each screen names its steps with its own enum class; `step` keeps the number.
  template <class Step>
  void setStep(Step next) {
    step = static_cast<int32_t>(next);
  }
  template <class Step>
  Step currentStep() const {
    return static_cast<Step>(step);
  }

  // Shared by the toolkit, the scene frame and the scenes' own rules.
  Music toolkitSound;
  bool touchGate = false;
  int32_t step = 0;
  int32_t subStep = 0;
  int32_t itemIndex = 0;
  int32_t itemCount = 0;
  std::string completionSound;
  std::string selectionSound;
};
