/*
 * Plays keyframe tracks on the children of a node. create prepares the content, which clones
 * share; runOn finds each track's node, records its rest pose and schedules a per-frame step on
 * the target. The play calls choose a frame range, step turns elapsed time into whole frames, and
 * apply works out each track's value for the current frame and writes it to the node. A timeline
 * has at most one target, and runOn must come first, since the play calls do nothing without one.
 * A binding number, raised on every bind and unbind, tells a live schedule from a stale one.
 */
#include "gv/timeline/Timeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "gv/node/Sprite.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"
#include "gv/texture/TextureCache.h"

namespace gv {

namespace {

constexpr const char* kScheduleKey = "timeline";
// A frame clock within this many frames of a whole frame counts as having reached it, so
// 30 fps steps of 1/30 s never lose or double a frame to rounding.
constexpr double kFrameTolerance = 1e-3;

// The timeline running on each node, so a newcomer can unbind the one it replaces at once
// (its schedule's closure may only be destroyed after the current frame's update).
std::unordered_map<const Node*, Timeline*>& runningOn() {
  static std::unordered_map<const Node*, Timeline*> map;
  return map;
}

// Values of these kinds have nothing in between, so apply holds them until the next key instead of
// blending.
bool isDiscrete(TimelineTrack::Property property) {
  return property == TimelineTrack::Property::Visible ||
         property == TimelineTrack::Property::Texture;
}

}  // namespace

// Lives inside the node's schedule closure: holds the timeline while the node runs it, and
// unbinds it when the schedule goes (clean-up, removal, replacement, the node's end).
class TimelineBinding {
 public:
  TimelineBinding(Timeline* timeline, uint64_t binding) : timeline_(timeline), binding_(binding) {}
  TimelineBinding(const TimelineBinding&) = delete;
  TimelineBinding& operator=(const TimelineBinding&) = delete;
  ~TimelineBinding() {
    // A stale closure must not undo a newer run. If this one was made for binding 5, running the
    // timeline again raises the number to 6 in unbind and to 7 in runOn, so both this test and the
    // one in step fail for the old closure.
    if (timeline_->binding_ == binding_) timeline_->unbind();
  }
  void step(double dt) {
    if (timeline_->binding_ == binding_) timeline_->step(dt);
  }

 private:
  RefPtr<Timeline> timeline_;
  uint64_t binding_;
};

Timeline* Timeline::create(std::string sourceFile, double frameRate, int duration,
                           std::vector<AnimationInfo> animations,
                           std::vector<TimelineTrack> tracks) {
  auto* timeline = new (std::nothrow) Timeline();
  if (timeline == nullptr) return nullptr;
  auto content = std::make_shared<Content>();
  content->sourceFile = std::move(sourceFile);
  // A zero, negative or NaN rate falls back to 30.
  content->frameRate = frameRate > 0 ? frameRate : 30;
  // Kept at 0 or more because the clamps to 0..duration need an upper bound that is not below the
  // lower one.
  content->duration = std::max(duration, 0);
  content->animations = std::move(animations);
  content->tracks = std::move(tracks);
  for (TimelineTrack& track : content->tracks) {
    // apply searches the keys by bisection, so they must be in frame order. The sort is stable: of
    // several keys on one frame, the last one given wins.
    std::stable_sort(track.keys.begin(), track.keys.end(),
                     [](const auto& a, const auto& b) { return a.frame < b.frame; });
  }
  // A track without keys could only repeat the rest pose, so it is dropped here and runOn neither
  // binds it nor reports its node as missing.
  std::erase_if(content->tracks, [](const TimelineTrack& track) { return track.keys.empty(); });
  timeline->content_ = std::move(content);
  timeline->endFrame_ = timeline->content_->duration;
  timeline->autorelease();
  return timeline;
}

// The copy shares the content rather than duplicating it, and does not take over the target: it
// needs its own runOn before it can play.
Timeline* Timeline::clone() const {
  auto* copy = new (std::nothrow) Timeline();
  if (copy == nullptr) return nullptr;
  copy->content_ = content_;
  copy->endFrame_ = content_->duration;
  copy->autorelease();
  return copy;
}

Timeline::~Timeline() {
  // The map holds plain pointers, so an entry for this timeline must not outlive it.
  if (target_ != nullptr) {
    auto& map = runningOn();
    if (auto it = map.find(target_); it != map.end() && it->second == this) map.erase(it);
  }
}

// Detaches from the node but leaves its schedule in place. Raising binding_ is enough to make the
// old closure inert, so it may be destroyed at any later time.
void Timeline::unbind() {
  if (target_ != nullptr) {
    auto& map = runningOn();
    if (auto it = map.find(target_); it != map.end() && it->second == this) map.erase(it);
  }
  target_ = nullptr;
  ++binding_;
  playing_ = false;
  // Released last: a node let go here may end, and end its own schedules.
  std::vector<BoundTrack> bound = std::move(bound_);
  // Emptied before the local vector lets its nodes go at the end of the method, so a call that
  // comes back in here finds no tracks.
  bound_.clear();
}

// Moves the timeline to another node, or just detaches it when node is null. It ends paused on
// frame 0 with the full range set; a play call starts the movement.
void Timeline::runOn(Node* node) {
  // The old binding may hold the last reference; it goes before the new one holds it.
  RefPtr<Timeline> keep(this);
  if (target_ != nullptr) {
    Node* previous = target_;
    // Asked before unbind, which removes the map entry. Every timeline uses the same schedule key,
    // so only the one on record may unschedule it.
    const bool current = runningOn().count(previous) != 0 && runningOn()[previous] == this;
    unbind();
    if (current) previous->unschedule(kScheduleKey);
  }
  if (node == nullptr) return;
  auto& map = runningOn();
  // The other timeline's unbind erases this very entry, so the next line goes through the map
  // again and not through the iterator.
  if (auto it = map.find(node); it != map.end() && it->second != this) it->second->unbind();
  map[node] = this;
  target_ = node;
  const uint64_t binding = ++binding_;

  std::vector<std::string> missing;  // distinct paths, for the one log line
  int missingCount = 0;
  bound_.reserve(content_->tracks.size());
  for (const TimelineTrack& track : content_->tracks) {
    Node* trackNode = node->getChildByPath(track.path);
    Sprite* sprite = dynamic_cast<Sprite*>(trackNode);
    if (trackNode == nullptr ||
        (track.property == TimelineTrack::Property::Texture && sprite == nullptr)) {
      // Counts tracks, while the list holds distinct paths: three tracks for one absent node give
      // a count of 3 and one name.
      ++missingCount;
      std::string what =
          "'" + track.path + "'" + (trackNode != nullptr ? " (shows no picture)" : "");
      if (std::find(missing.begin(), missing.end(), what) == missing.end()) missing.push_back(what);
      continue;
    }
    BoundTrack& b = bound_.emplace_back();
    // Points into content_, so it is valid as long as the timeline holds that content.
    b.track = &track;
    b.node = trackNode;
    // The rest pose is read before any frame is applied, as it is what shows ahead of a track's
    // first key. Single numbers go into x with y at 0, so apply can blend and compare all of them
    // as Vec2.
    switch (track.property) {
      case TimelineTrack::Property::Position:
        b.rest.value = trackNode->getPosition();
        break;
      case TimelineTrack::Property::Scale:
        b.rest.value = {trackNode->getScaleX(), trackNode->getScaleY()};
        break;
      case TimelineTrack::Property::Rotation:
        b.rest.value = {trackNode->getRotation(), 0};
        break;
      case TimelineTrack::Property::Opacity:
        b.rest.value = {float(trackNode->getOpacity()), 0};
        break;
      case TimelineTrack::Property::Visible:
        b.rest.value = {trackNode->isVisible() ? 1.0f : 0.0f, 0};
        break;
      case TimelineTrack::Property::Texture:
        b.restTexture = sprite->getTexture();
        b.restTextureRect = sprite->getTextureRect();
        // Restored by name when the name still tells the picture, so the file stays right.
        if (Stage::get().textures().getTextureForKey(sprite->getTextureFile()) == b.restTexture) {
          b.rest.text = sprite->getTextureFile();
        }
        break;
    }
  }
  if (missingCount > 0) {
    constexpr size_t kNamed = 4;
    std::string list;
    for (size_t i = 0; i < missing.size() && i < kNamed; ++i)
      list += (i > 0 ? ", " : "") + missing[i];
    if (missing.size() > kNamed)
      list += " and " + std::to_string(missing.size() - kNamed) + " more";
    log("timeline", "%s: run on '%s': %d track(s) skipped, no node %s",
        content_->sourceFile.c_str(), node->getName().c_str(), missingCount, list.c_str());
  }

  auto guard = std::make_shared<TimelineBinding>(this, binding);
  // Copies of the closure share one guard, so its destructor runs once, when the last copy goes.
  node->schedule(kScheduleKey, [guard](double dt) { guard->step(dt); });
  startFrame_ = 0;
  endFrame_ = content_->duration;
  loop_ = false;
  playing_ = false;
  frameClock_ = 0;
  currentFrame_ = 0;
  applyFrame(0);
}

bool Timeline::play(const std::string& animation, bool loop) {
  if (target_ == nullptr) return false;
  const AnimationInfo* info = getAnimationInfo(animation);
  if (info == nullptr) {
    log("timeline", "%s has no animation '%s'", content_->sourceFile.c_str(), animation.c_str());
    return false;
  }
  startRange(info->startIndex, info->endIndex, info->startIndex, loop);
  return true;
}

// The range is reset to the whole timeline, so resume goes on from this frame to the end, without
// looping.
void Timeline::gotoFrameAndPause(int frame) {
  if (target_ == nullptr) return;
  startFrame_ = 0;
  endFrame_ = content_->duration;
  loop_ = false;
  playing_ = false;
  frameClock_ = 0;
  currentFrame_ = std::clamp(frame, 0, content_->duration);
  applyFrame(currentFrame_);
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
  startRange(startFrame, content_->duration, startFrame, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
  startRange(startFrame, endFrame, startFrame, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, int currentFrame, bool loop) {
  startRange(startFrame, endFrame, currentFrame, loop);
}

void Timeline::startRange(int startFrame, int endFrame, int currentFrame, bool loop) {
  if (target_ == nullptr) return;
  // An end before the start (the pose is already past it) plays the start frame alone.
  startFrame_ = std::clamp(startFrame, 0, content_->duration);
  // Each clamp relies on the bound set just before it. With a duration of 60, start 50 and end 20
  // give an end of 50.
  endFrame_ = std::clamp(endFrame, startFrame_, content_->duration);
  currentFrame_ = std::clamp(currentFrame, startFrame_, endFrame_);
  loop_ = loop;
  playing_ = true;
  frameClock_ = 0;
  applyFrame(currentFrame_);
}

void Timeline::pause() { playing_ = false; }

void Timeline::resume() {
  // A run that has reached its end without looping stays stopped, so its last-frame call-back is
  // not called again.
  if (target_ != nullptr && (loop_ || currentFrame_ < endFrame_)) playing_ = true;
}

bool Timeline::isAnimationInfoExists(const std::string& name) const {
  return getAnimationInfo(name) != nullptr;
}

const AnimationInfo* Timeline::getAnimationInfo(const std::string& name) const {
  for (const AnimationInfo& info : content_->animations) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

void Timeline::step(double dt) {
  // Written as a negation so that a NaN dt is turned away too.
  if (target_ == nullptr || !playing_ || !(dt > 0)) return;
  frameClock_ += dt * content_->frameRate;
  const double whole = std::floor(frameClock_ + kFrameTolerance);
  if (whole < 1) return;
  // The remainder carries over, so uneven frame times add up without drift. It can be slightly
  // negative: a clock of 0.9995 counts as one frame and leaves -0.0005.
  frameClock_ -= whole;
  const long long length = (long long)endFrame_ - startFrame_ + 1;
  if (loop_) {
    // Both ends of the range are shown, hence the + 1 in length. For frames 10 to 19, being at 18
    // and advancing 3 gives (8 + 3) % 10 = 1, which is frame 11. Taking fmod first keeps a very
    // long step within integer range.
    const long long advanced =
        (long long)(currentFrame_ - startFrame_) + (long long)std::fmod(whole, double(length));
    currentFrame_ = startFrame_ + int(advanced % length);
    applyFrame(currentFrame_);
    return;
  }
  // Compared as double, so whole is cast to int only once it is known to fit before the end.
  if (double(currentFrame_) + whole < double(endFrame_)) {
    currentFrame_ += int(whole);
    applyFrame(currentFrame_);
    return;
  }
  currentFrame_ = endFrame_;
  applyFrame(currentFrame_);
  // Cleared before the call-back, so an animation started there keeps playing.
  playing_ = false;
  if (lastFrameCallback_) {
    // The call-back may run another animation, replace itself or let the node go.
    RefPtr<Timeline> keep(this);
    std::function<void()> callback = lastFrameCallback_;
    callback();
  }
}

void Timeline::applyFrame(int frame) {
  for (BoundTrack& bound : bound_) apply(bound, frame);
}

void Timeline::apply(BoundTrack& bound, int frame) {
  const TimelineTrack& track = *bound.track;
  const auto& keys = track.keys;
  auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                [](int f, const TimelineTrack::Key& key) { return f < key.frame; });
  // The last key at or before the frame, or -1 ahead of the first. With keys at 0, 10 and 20,
  // frame 10 gives index 1, so a key takes effect on its own frame.
  const int index = int(after - keys.begin()) - 1;
  Node* node = bound.node.get();

  if (track.property == TimelineTrack::Property::Texture) {
    if (index == bound.lastKey) return;
    bound.lastKey = index;
    auto* sprite = static_cast<Sprite*>(node);
    if (index < 0) {
      // An empty name means that it did not lead to this texture at bind time, so the held texture
      // itself is put back.
      if (!bound.rest.text.empty()) {
        sprite->setTexture(bound.rest.text);
      } else {
        sprite->setTexture(bound.restTexture.get());
      }
      sprite->setTextureRect(bound.restTextureRect);
    } else {
      sprite->setTexture(keys[size_t(index)].text);
    }
    return;
  }

  Vec2 value;
  if (index < 0) {
    value = bound.rest.value;
  } else {
    const TimelineTrack::Key& key = keys[size_t(index)];
    value = key.value;
    if (size_t(index) + 1 < keys.size() && !key.step && !isDiscrete(track.property)) {
      const TimelineTrack::Key& next = keys[size_t(index) + 1];
      // The divisor cannot be 0: the search guarantees key.frame <= frame < next.frame. Between 0
      // at frame 10 and 100 at frame 20, frame 15 gives t = 0.5 and the value 50.
      const float t = float(frame - key.frame) / float(next.frame - key.frame);
      value = key.value + (next.value - key.value) * t;
    }
  }
  // Written only when it changes, so what the game sets holds until the track moves on.
  if (bound.lastKey != -2 && value == bound.lastValue) return;
  // index is at least -1, so this replaces the -2 that lets a first value through without
  // comparison.
  bound.lastKey = index;
  bound.lastValue = value;
  switch (track.property) {
    case TimelineTrack::Property::Position:
      node->setPosition(value);
      break;
    case TimelineTrack::Property::Scale:
      node->setScale(value.x, value.y);
      break;
    case TimelineTrack::Property::Rotation:
      node->setRotation(value.x);
      break;
    case TimelineTrack::Property::Opacity:
      // Clamped before narrowing, since 300 would otherwise wrap to 44.
      node->setOpacity(uint8_t(std::clamp(std::lround(value.x), 0L, 255L)));
      break;
    case TimelineTrack::Property::Visible:
      node->setVisible(value.x != 0);
      break;
    case TimelineTrack::Property::Texture:
      break;
  }
}

}  // namespace gv
