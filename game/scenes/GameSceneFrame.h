// The common frame of the ten story scenes: the home, next, capture and sound buttons, the
// characters with their eyes, the intro's building blocks, touch handling in its fixed
// order, drag-and-drop, the story page with the level panel and the screenshot flow.
// A scene derives it with its row of the scene table and writes only its own rules, in the
// hooks below.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/BridgeMessages.h"
#include "base/NodeLookup.h"
#include "base/Screen.h"
#include "base/loadAd.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Sprite.h"
#include "gv/render/ScreenCapture.h"
#include "gv/texture/TexturePrefetch.h"
#include "gv/timeline/Timeline.h"
#include "scenes/PagedItemGrid.h"
#include "scenes/SceneProfile.h"

namespace gv {
class FiniteTimeAction;
class Node;
class ParticleSystem;
class Scene;
class Touch;
}  // namespace gv

class exitMenu;

class GameSceneFrame : public loadAd {
 public:
  static constexpr const char* kEyePath = "full/lower/upper/face/eyes/eyeBalls";
  static constexpr const char* kCaptureFile = BridgeMessages::kPhotoFile;
  static constexpr int kButtonZOrder = 2;
  static constexpr int kPhotoFrameZOrder = 10;
  static constexpr int kStoryPageZOrder = 12;
  static constexpr int kLevelPanelZOrder = 20;
  static constexpr int kSparkleZOrder = 21;
  // An item in a cart shows between the cart's back (3) and its front (5).
  static constexpr int kInCartZOrder = 4;

  // Takes a picture of the screen into a file of the writable folder and reports on a
  // later frame; the engine's capture unless a test puts another in.
  using CaptureFunction =
      std::function<void(const std::string& fileName, gv::CaptureCompletion done)>;

  struct Character {
    gv::Node* node = nullptr;
    gv::RefPtr<gv::Timeline> timeline;
    gv::Node* eyeBalls = nullptr;
    gv::Vec2 eyeBallsHome;
    gv::Vec2 home;  // as the scene file places it
  };

  ~GameSceneFrame() override;
  bool setUp() override;
  void onEnter() override;
  void onFadeInDone() override;

  bool onTouchBegan(gv::Touch* touch);
  void onTouchMoved(gv::Touch* touch);
  void onTouchEnded(gv::Touch* touch);
  void onTouchCancelled(gv::Touch* touch);

  void resetEyesPosition();
  // The completion of the screen capture: the screenshot flow, or the picture that opens
  // the photo scene.
  void onScreenShot(bool succeeded, const std::string& file);
  void setCaptureFunction(CaptureFunction capture) { captureScreen = std::move(capture); }

  // Whole seconds of the story page's "enter" plus 0.4 s: the wait before the level panel.
  static double storyPageDelay(int enterFrames) {
    return enterFrames / 30 + 0.4;  // NOLINT(bugprone-integer-division): whole seconds
  }

  const SceneProfile& getProfile() const { return profile; }
  gv::Node* getSceneRoot() const { return sceneRoot; }
  gv::Timeline* getSceneTimeline() const { return sceneTimeline; }
  gv::Sprite* getHomeButton() const { return homeButton; }
  gv::Sprite* getNextButton() const { return nextButton; }
  gv::Sprite* getCaptureButton() const { return captureButton; }
  gv::Sprite* getPhotoFrame() const { return photoFrame; }
  gv::ParticleSystem* getTapSparkle() const { return tapSparkle; }
  int getCharacterCount() const { return profile.characterCount(); }
  // Panel n of the scene ("ani<n>", null when the scene file lacks it) and its timeline.
  gv::Node* getPanel(int n) const { return panels[size_t(n - profile.firstPanel)]; }
  gv::Timeline* getPanelTimeline(int n) const {
    return panelTimelines[size_t(n - profile.firstPanel)];
  }
  const Character& getCharacter(int k) const { return characters[k]; }
  bool isCaptureReady() const { return captureReady; }
  int getToolCount() const { return int(tools.size()); }
  gv::Node* getTool(int i) const { return tools[size_t(i)].node; }
  bool isPicked(int i) const { return tools[size_t(i)].picked; }

 protected:
  explicit GameSceneFrame(const SceneProfile& sceneProfile) : profile(sceneProfile) {}

  // Set-up, after the scene file, the rigs' and the panels' timelines: the scene's further
  // timelines (loadTimeline: never null).
  virtual void loadSceneTimelines() {}
  // Entry, after the scene root is shown, the counters are reset and the panels run their
  // timelines: the scene's named children (findNode, findNumbered: a missing one is logged and left
  // null, and the rules go on without it), its tools (addTool) and the timelines that run on them.
  virtual void findSceneNodes() {}
  // Where character k waits out of view until the intro brings it home.
  virtual gv::Vec2 offstagePosition(int k, gv::Vec2 home) const;
  // The after-fade step: the scene's intro, built from characterArrival.
  virtual void playIntro() = 0;
  // Task input of a touch that began at p while touchGate is open; the result claims it.
  virtual bool onTaskTouch(gv::Vec2 p) = 0;
  // A held tool followed the finger to p: the scene tests its progress.
  virtual void onToolMoved(int /*tool*/, gv::Vec2 /*p*/) {}
  // A held tool was let go away from its target and is on its way home.
  virtual void onToolDropped(int /*tool*/) {}
  // The scene's own nodes that a screenshot leaves out.
  virtual void setScreenshotOverlaysVisible(bool /*visible*/) {}

  Character& character(int k) { return characters[k]; }
  // A child of the scene root by name (or name path), or the numbered children
  // prefix + first.. of `parent`; a missing one gives one log line naming the scene file.
  gv::Node* findNode(const std::string& name, gv::Node* parent = nullptr) const;
  void findNumbered(std::span<gv::Node*> nodes, const std::string& prefix, int first,
                    gv::Node* parent = nullptr) const;
  // p lies in the node's box (in its parent's space); a missing node is never hit.
  static bool hits(const gv::Node* node, gv::Vec2 p);
  // Character k's arrival, a chain for the layer: after `leadDelay` it slides home (with
  // the whoosh, if asked), waves 0.5 s later (saying `voice`, if any) and idles 3.5 s after.
  std::vector<Cue> characterArrival(int k, double leadDelay, bool whoosh,
                                    const std::string& voice = {});
  // A random voice every 5 or 6 s (drawn once) for the rest of the visit.
  void startRandomExpressions();

  // How an accepted tap begins: task input closes, the eyes and the sparkle rest; with the
  // selection sound, or silently. And the answer to a tap that fits no rule.
  void acceptTap();
  void closeTaskInput();
  void wrongTap();
  // A scene's touch rules as rows in the order of its design: in `step`, a touch at p that
  // lands on `target` runs `then`, whose answer claims the touch (true) or lets it through.
  template <class Scene, class Step>
  struct TouchRule {
    Step step;
    bool (Scene::*target)(gv::Vec2 p) const;
    bool (Scene::*then)();
  };
  // The first row of the current step whose target the touch lands on is followed; a touch
  // that fits no row is a wrong tap.
  template <class Scene, class Step, size_t N>
  bool followTouchRules(Scene& scene, const TouchRule<Scene, Step> (&rules)[N], gv::Vec2 p) {
    const Step now = currentStep<Step>();
    for (const TouchRule<Scene, Step>& rule : rules) {
      if (rule.step == now && (scene.*rule.target)(p)) return (scene.*rule.then)();
    }
    wrongTap();
    return true;
  }
  // The eyes and the sparkle rest after a tap that did something but keeps input open.
  void restTouchFeedback();
  // The phone pop-ups of the story. The phone counts in subStep, set to 1 when it comes up
  // showing "num" + firstScreen + "Idle"; each key shows the next screen, and the key that
  // brings subStep to kPhoneDigits completes the number (true).
  static constexpr int kPhoneDigits = 6;
  bool dialKey(gv::Timeline* phone, int firstScreen);
  // The phone rings three times and is answered with `closingVoice`; `after` follows.
  void ringingCall(gv::Timeline* phone, const std::string& closingVoice,
                   std::vector<Cue> after = {});
  // The voices that follow a taken answer on the question pop-ups ("r2" of the proposal's
  // restaurants and of the packing's places): a delight, a hop and the closing voice.
  std::vector<Cue> takenAnswerVoices();
  // A tap at p on a paged item grid and the buttons of its `categories`: a shown button opens
  // its category, with the selection sound; a page arrow turns the page; an item is chosen
  // with the selection and completion sounds, handed to `chosen` (its category, the item and
  // the thumbnail tapped), and the grid closes. A miss says nothing.
  using GridChoice = std::function<void(int category, int item, gv::Sprite* thumbnail)>;
  void tapItemGrid(PagedItemGrid& grid, std::span<gv::Node* const> categories, gv::Vec2 p,
                   const GridChoice& chosen);

  // A held tool that touched its cart: it is let go and slides to `landing` in 0.3 s, then
  // settles into the cart while `landed` plays the cart's animation, and `next` follows 1 s
  // later. The chain runs on `chainOn`: stopping that node's actions stops the rest.
  void dropIntoCart(int i, gv::Vec2 landing, gv::Node* chainOn, std::function<void()> landed,
                    std::function<void()> next);

  int addTool(gv::Node* tool);
  void pickUpTool(int i, float scale);
  void completeTool(int i);
  void dropTool(int i);
  // A looping hint plays on to the end of `animation` and stops in its end pose.
  static void stopHintAtEnd(gv::Timeline* timeline, const std::string& animation);

  // The end of a task-chain scene: the story page, then the level panel.
  void showStoryPage();
  void showLevelPanel();

  const SceneProfile& profile;
  gv::RefPtr<gv::Node> sceneRoot;
  gv::RefPtr<gv::Timeline> sceneTimeline;
  // Made by every scene with a next scene to go to (null in the hotel); few scenes show
  // the capture button.
  gv::RefPtr<gv::Sprite> homeButton;
  gv::RefPtr<gv::Sprite> nextButton;
  gv::RefPtr<gv::Sprite> captureButton;
  gv::ParticleSystem* tapSparkle = nullptr;
  bool captureReady = false;
  // Task input as a screenshot found it: the photo gives back only what it took, so a photo
  // taken while a chain holds input closed leaves the reopening to that chain.
  bool inputOpenAtCapture = false;

  // Tools whose home is read again after their group has entered, tools let go of by the
  // scene's own rule (a treat that flies to a mouth), and tools that a drop sends elsewhere
  // than home, or leaves where they were let go.
  void setToolHome(int i, gv::Vec2 home);
  gv::Vec2 getToolHome(int i) const;
  // The size a let-go tool shrinks back to, for tools that pop in by timeline after the
  // entry step read them at scale 0.
  void setToolRestScale(int i, float scale);
  void letGoOfTool(int i);
  // Where tool i goes when it is let go away from its target: `where` starts as its home;
  // false leaves it where it was let go (it still shrinks back to its rest scale).
  virtual bool dropTarget(int /*tool*/, gv::Vec2& /*where*/) const { return true; }
  // A held tool the scene lets go of where it is when the finger lifts: no drop, so no sound
  // stops and its scale stays (a party item slid in the free play).
  virtual bool letGoInPlace(int /*tool*/) const { return false; }
  // Where held tool i goes as the finger moves: `where` starts under the finger (in the
  // tool's parent's space); a scene may keep it on a rail, or hold it still with false.
  virtual bool followFinger(int /*tool*/, gv::Vec2& /*where*/) const { return true; }
  // Tool i is held from now on, without the pick-up's sound, raise or scale.
  void holdTool(int i);

 private:
  struct Tool {
    gv::Node* node = nullptr;
    gv::Vec2 home;
    float restScale = 1;
    bool picked = false;
  };

  // The eyes look toward `world`, the touch in world (design) coordinates.
  void moveEyes(gv::Vec2 world);
  void takeScreenshot();
  // The hotel's capture: a framed picture of the scene that the photo scene shows.
  void takePhotoForPhotoScene();
  void onPhotoForPhotoScene(bool succeeded);
  // The banner squeeze a picture taken unsqueezed gives back.
  void squeezeUnlessExitDialogOpen();
  void setStandardButtonsVisible(bool visible);

  Character characters[SceneProfile::kMaxCharacters];
  std::vector<gv::Node*> panels;
  std::vector<gv::RefPtr<gv::Timeline>> panelTimelines;
  std::vector<Tool> tools;
  CaptureFunction captureScreen = gv::captureScreen;
  gv::RefPtr<gv::Sprite> photoFrame;  // on screen while the photo scene's picture is taken
  exitMenu* exitDialog = nullptr;     // a child of this layer
  // Stand in for tools the scene file lacks (already logged): out of the tree, never hit.
  std::vector<gv::RefPtr<gv::Node>> missingTools;
  gv::RefPtr<gv::TexturePrefetch> endPictures;  // the story page's and the panel's

 protected:
  // False for a scene whose rules take taps from its first frame, whatever touchGate says.
  virtual bool testsTouchGate() const { return true; }
};
