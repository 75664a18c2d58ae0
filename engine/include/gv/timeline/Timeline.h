// A scene file's timeline: keyframe tracks addressed by name path relative to the node
// it runs on, and named animations as frame ranges. Frames advance at the timeline's frame
// rate (30 in the asset pack, one per frame of a 30 fps game).
//
// A timeline runs with its node but is not one of its actions: stopAllActions leaves it
// playing. It stops when its node is cleaned up or removed, or when another timeline is run
// on the node; the node holds it, so it dies with its node. A timeline whose node is gone
// ignores every call.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gv/base/Geometry.h"
#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/texture/Texture.h"

namespace gv {

struct AnimationInfo {
  std::string name;
  int startIndex = 0;
  int endIndex = 0;
};

// One property's keyframes on one node (the path is relative to the timeline's node;
// empty means that node itself).
struct TimelineTrack {
  enum class Property { Position, Scale, Rotation, Opacity, Visible, Texture };
  struct Key {
    int frame = 0;
    Vec2 value;         // position, scale (x, y), rotation (x), opacity (x), visible (x != 0)
    std::string text;   // texture file
    bool step = false;  // hold this value until the next key instead of interpolating
  };
  std::string path;
  Property property = Property::Position;
  std::vector<Key> keys;  // sorted by frame
};

class Timeline : public Ref {
 public:
  static Timeline* create(std::string sourceFile, double frameRate, int duration,
                          std::vector<AnimationInfo> animations, std::vector<TimelineTrack> tracks);
  // A fresh, unbound copy sharing nothing mutable (loaders hand out clones of a cached one).
  Timeline* clone() const;
  ~Timeline() override;

  // Binds to `node`, replacing any timeline that runs on it, and shows frame 0 paused.
  void runOn(Node* node);
  Node* getTarget() const { return target_; }

  // Plays the named animation from its first frame. An unknown name logs one line naming
  // the file and the animation and changes nothing; returns false then.
  bool play(const std::string& animation, bool loop);
  void gotoFrameAndPause(int frame);
  // Plays from `startFrame` to the last frame of the timeline.
  void gotoFrameAndPlay(int startFrame, bool loop);
  void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
  // Plays the range startFrame..endFrame beginning at `currentFrame` (inside the range).
  void gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop);
  void pause();
  void resume();
  bool isPlaying() const { return playing_; }

  int getCurrentFrame() const { return currentFrame_; }
  int getStartFrame() const { return startFrame_; }
  int getEndFrame() const { return endFrame_; }
  // The last frame index of the whole timeline.
  int getDuration() const { return content_->duration; }
  double getFrameRate() const { return content_->frameRate; }
  bool isAnimationInfoExists(const std::string& name) const;
  // Null for an unknown name.
  const AnimationInfo* getAnimationInfo(const std::string& name) const;
  const std::vector<AnimationInfo>& getAnimations() const { return content_->animations; }
  const std::vector<TimelineTrack>& getTracks() const { return content_->tracks; }
  const std::string& getSourceFile() const { return content_->sourceFile; }

  // Called when a non-looping play reaches its end frame (after that frame is shown).
  void setLastFrameCallback(std::function<void()> callback) {
    lastFrameCallback_ = std::move(callback);
  }

  // Internals for the node binding; not for game code. step advances by `dt` seconds;
  // unbind forgets the node (its schedule is already gone) so later calls do nothing.
  void step(double dt);
  void unbind();

 private:
  friend class TimelineBinding;
  // What a file defines; immutable, so clones share it.
  struct Content {
    std::string sourceFile;
    double frameRate = 30;
    int duration = 0;
    std::vector<AnimationInfo> animations;
    std::vector<TimelineTrack> tracks;
  };
  // One track resolved on the bound tree, with the value its node had before the timeline
  // touched it and the value the timeline last wrote (it writes only changes).
  struct BoundTrack {
    const TimelineTrack* track = nullptr;
    RefPtr<Node> node;
    TimelineTrack::Key rest;
    RefPtr<Texture> restTexture;  // the picture shown at bind time, for texture tracks
    Rect restTextureRect;
    int lastKey = -2;  // -1: the rest value; -2: nothing written yet
    Vec2 lastValue;
  };

  Timeline() = default;
  void applyFrame(int frame);
  void apply(BoundTrack& bound, int frame);
  void startRange(int startFrame, int endFrame, int currentFrame, bool loop);

  std::shared_ptr<const Content> content_;
  std::vector<BoundTrack> bound_;  // filled at runOn; only tracks whose node exists

  Node* target_ = nullptr;  // weak: the binding clears it when the node lets go
  uint64_t binding_ = 0;    // which binding is current; a dropped older one is ignored
  int startFrame_ = 0;
  int endFrame_ = 0;
  int currentFrame_ = 0;
  double frameClock_ = 0;
  bool playing_ = false;
  bool loop_ = false;
  std::function<void()> lastFrameCallback_;
};

}  // namespace gv
