/*
 * Loads the particle and scene files of the built asset pack through the engine and checks them
 * against what the game's scenes count on. The fixture sets the search paths and empties the scene
 * cache and the trace, so engine complaints can be read back with logLines. The first four tests
 * find their files by walking folders, which covers a new file without an edit here; the later
 * ones name rigs and scenes and pin poses, timings and rectangles. One test reads the JSON itself
 * with jansson, because it judges what a file spells out, not what it loads as.
 */
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/particle/PlistParticleParser.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/timeline/Timeline.h"

namespace gv::test {
namespace {

namespace fs = std::filesystem;

// The build's asset pack with the game's search paths. Files are named as the game names
// them: relative to their folder ("girl1.csb", "proposal.csb").
class ScenePackTest : public SceneFixture {
 protected:
  // The base set-up goes first, since the lines after it use the stage and the host. Each folder
  // becomes a search path of its own, which is what lets a bare "girl1.csb" be found.
  void SetUp() override {
    SceneFixture::SetUp();
    for (const char* folder : {"Armatures", "misc", "scenes", "sounds"}) {
      Stage::get().files().addSearchPath(folder);
    }
    // The cache is static and outlives a test, so a tree kept by an earlier one would be served
    // here instead of the pack's file. The trace is emptied last, so lines logged during set-up do
    // not count against a test.
    SceneFile::clearCache();
    host->trace().clear();
  }
  void TearDown() override {
    // Emptied before the base tear-down, while what the base set up is still there.
    SceneFile::clearCache();
    SceneFixture::TearDown();
  }

  // Gives names relative to the folder they were found under: "misc/fx/star.plist" comes back as
  // "fx/star.plist", the form the search paths resolve. The extension is compared with its dot. A
  // missing folder is skipped, so the result can be empty; the two load tests check for that, as a
  // loop over nothing would pass.
  static std::vector<std::string> filesEndingWith(const std::string& extension) {
    std::vector<std::string> names;
    const fs::path root = HeadlessHost::defaultResourceRoot();
    for (const char* folder : {"Armatures", "misc", "scenes"}) {
      const fs::path top = root / folder;
      if (!fs::is_directory(top)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(top)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
          names.push_back(fs::relative(entry.path(), top).string());
        }
      }
    }
    // Directory iteration has no set order; sorting makes each run report in the same sequence.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Returns the log events since the last clear, in trace order. An event named "scene" with the
  // value "a.csb: file not found" becomes "scene: a.csb: file not found".
  std::vector<std::string> logLines() const {
    std::vector<std::string> lines;
    for (const TraceEvent& e : host->trace().find("log")) lines.push_back(e.name + ": " + e.value);
    return lines;
  }
};

// regex_match needs the whole name to fit: "ani12" is a group, while "ani", "ani2b" and "myani2"
// are not. The pattern is static because compiling it for each visited node would be slow.
bool isGroupName(const std::string& name) {
  static const std::regex group("ani[0-9]+");
  return std::regex_match(name, group);
}

// "ani5/shoppingCart1" gives "shoppingCart1"; a path without a slash is returned whole.
std::string lastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Visits a node before its children, depth first. The starting node gets the path passed in, and
// an empty one adds no slash, so below a root called with "" the paths read "full", "full/lower",
// the form getChildByPath takes. The visitor runs in the middle of a walk over child lists and
// must not add or remove nodes.
void forEachNode(Node* node, const std::string& path,
                 const std::function<void(Node*, const std::string&)>& visit) {
  visit(node, path);
  for (Node* child : node->getChildren()) {
    forEachNode(child, path.empty() ? child->getName() : path + "/" + child->getName(), visit);
  }
}

// The trace is emptied for each file, so a logged line is reported under the name of the file that
// caused it.
TEST_F(ScenePackTest, EveryParticleFileParsesAndFindsItsTexture) {
  const std::vector<std::string> files = filesEndingWith(".plist");
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    host->trace().clear();
    const auto text = Stage::get().files().readText(file);
    // An ASSERT ends the whole test, which is needed here because the text is dereferenced next.
    // The EXPECTs further down let the remaining files be checked as well.
    ASSERT_TRUE(text.has_value());
    // Parsing directly gives the problem as text, so a failure prints its reason. The create call
    // below then takes the engine's own way from the file name to a system with its texture.
    const ParticleParseResult parsed = PlistParticleParser::parse(*text, file);
    EXPECT_EQ(parsed.problem, "");
    EXPECT_FALSE(parsed.config.isInert());
    ParticleSystem* system = ParticleSystem::create(file);
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->getTexture(), nullptr);
    // A complaint in the log fails the file even if each pointer above was good.
    for (const std::string& line : logLines()) ADD_FAILURE() << line;
  }
}

// Nothing here looks at the tracks one by one: what the engine logs when the timeline is attached,
// jumps to a frame or plays is caught by the log check at the end of the loop.
TEST_F(ScenePackTest, EverySceneFileLoadsAndEveryTrackFindsItsNode) {
  const std::vector<std::string> files = filesEndingWith(".csb");
  EXPECT_FALSE(files.empty());
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    host->trace().clear();
    Node* root = SceneFile::loadNode(file);
    Timeline* timeline = SceneFile::loadTimeline(file);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(timeline, nullptr);
    layer->addChild(root);
    timeline->runOn(root);
    // Every frame once, so every texture key is loaded.
    for (int frame = 0; frame <= timeline->getDuration(); ++frame)
      timeline->gotoFrameAndPause(frame);
    for (const AnimationInfo& animation : timeline->getAnimations()) {
      EXPECT_TRUE(timeline->play(animation.name, false));
      // Gives one tick for each frame step and one to spare: an animation from 10 to 25 gets 16
      // ticks. It was started without looping, so by then it must have stopped.
      host->step(animation.endIndex - animation.startIndex + 1);
      EXPECT_FALSE(timeline->isPlaying()) << animation.name;
    }
    for (const std::string& line : logLines()) ADD_FAILURE() << line;
    // Taken out again so that the next file does not share the layer with this one.
    root->removeFromParent();
  }
}

// Trees are compared as loaded: no timeline is run here, so the poses read below come from the
// node tree alone.
TEST_F(ScenePackTest, SceneFilesFollowTheAuthoringRules) {
  // Compared whole with names relative to their folder, so "main.csb" counts only directly inside
  // one of the searched folders.
  const std::vector<std::string> mainScenes = {
      "main.csb",    "selection.csb", "proposal.csb",  "invitation.csb", "cleaning.csb",
      "spa.csb",     "manicure.csb",  "makeup.csb",    "dressup.csb",    "party.csb",
      "packing.csb", "hotel.csb",     "mainAdPort.csb"};
  for (const std::string& file : filesEndingWith(".csb")) {
    SCOPED_TRACE(file);
    Node* root = SceneFile::loadNode(file);
    Timeline* timeline = SceneFile::loadTimeline(file);
    ASSERT_NE(root, nullptr);
    ASSERT_NE(timeline, nullptr);
    if (std::find(mainScenes.begin(), mainScenes.end(), file) != mainScenes.end()) {
      EXPECT_EQ(root->getContentSize(), Size(640, 960)) << "a main scene covers the design area";
    }
    // A group at the origin with anchor 0 and scale 1 leaves coordinates as they are: a child at
    // (127, 246) inside "ani2" is at (127, 246) in the group's parent too, so scene points can be
    // compared with positions inside groups.
    forEachNode(root, "", [&](Node* node, const std::string& path) {
      if (!isGroupName(node->getName())) return;
      EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << path;
      EXPECT_EQ(node->getAnchorPoint(), Vec2(0, 0)) << path;
      EXPECT_EQ(node->getScaleX(), 1) << path;
      EXPECT_EQ(node->getScaleY(), 1) << path;
    });
    for (const TimelineTrack& track : timeline->getTracks()) {
      // An empty path stands for the node the timeline runs on, and getChildByPath returns that
      // node for it. The text is what a failure prints, so it describes the broken rule.
      EXPECT_NE(track.path, "") << "a track animates the node its timeline runs on";
      // "ani3/cart" may be animated but "ani3" itself may not, because moving a group would break
      // the identity placement checked above.
      EXPECT_FALSE(isGroupName(lastPart(track.path))) << track.path << " is a group node";
      Node* node = root->getChildByPath(track.path);
      // A track without its node is left to the loading test, and one whose first key comes later
      // says nothing about frame 0. front() can be used because the loader refuses a track with an
      // empty key list.
      if (node == nullptr || track.keys.front().frame != 0) continue;
      // Frame 0 is the pose the tree already shows.
      const TimelineTrack::Key& key = track.keys.front();
      const float e = 1e-3f;
      // Two-number properties use value.x and value.y; rotation, opacity and visibility keep their
      // single number in value.x, and a picture name is in text.
      switch (track.property) {
        case TimelineTrack::Property::Position:
          EXPECT_NEAR(node->getPositionX(), key.value.x, e) << track.path;
          EXPECT_NEAR(node->getPositionY(), key.value.y, e) << track.path;
          break;
        case TimelineTrack::Property::Scale:
          EXPECT_NEAR(node->getScaleX(), key.value.x, e) << track.path;
          EXPECT_NEAR(node->getScaleY(), key.value.y, e) << track.path;
          break;
        case TimelineTrack::Property::Rotation:
          EXPECT_NEAR(node->getRotation(), key.value.x, e) << track.path;
          break;
        case TimelineTrack::Property::Opacity:
          // Half a step is allowed: a key of 127.6 agrees with an opacity of 128, one of 127.4
          // does not.
          EXPECT_NEAR(node->getOpacity(), key.value.x, 0.5f) << track.path;
          break;
        case TimelineTrack::Property::Visible:
          EXPECT_EQ(node->isVisible(), key.value.x != 0) << track.path;
          break;
        case TimelineTrack::Property::Texture:
          // Nodes of other kinds have no picture name to compare and are passed over.
          if (auto* sprite = dynamic_cast<Sprite*>(node)) {
            EXPECT_EQ(sprite->getTextureFile(), key.text) << track.path;
          }
          break;
      }
    }
  }
}

// What a file writes that the loader would know anyway: each a line of the file's story.
void collectNodeDefaults(const json_t* node, const std::string& path,
                         std::vector<std::string>& found) {
  // A texture alone already makes a sprite, so naming the kind as well adds nothing. The jansson
  // getters give null for an absent key and size 0 for a null array, so a node without children
  // ends the recursion by itself.
  const json_t* kind = json_object_get(node, "kind");
  if (kind != nullptr && json_is_string(kind) && std::string(json_string_value(kind)) == "sprite" &&
      json_object_get(node, "texture") != nullptr) {
    found.push_back(path + ": \"kind\": \"sprite\" beside a texture");
  }
  const json_t* children = json_object_get(node, "children");
  for (size_t i = 0; i < json_array_size(children); ++i) {
    // Places are built from child indexes, as in "root/0/2", because a node need not have a name.
    collectNodeDefaults(json_array_get(children, i), path + "/" + std::to_string(i), found);
  }
}

// Reports three needless things: a frame rate of 30, a stepped key that repeats the one before it,
// and a duration equal to the last frame in use. A timeline that includes another is skipped, as
// the loader allows no other keys beside the include. A file without a timeline arrives as null
// and is skipped too.
void collectTimelineDefaults(const json_t* timeline, std::vector<std::string>& found) {
  if (!json_is_object(timeline) || json_object_get(timeline, "include") != nullptr) return;
  const json_t* rate = json_object_get(timeline, "frameRate");
  // json_number_value reads integers and reals alike, so 30 and 30.0 are both reported.
  if (rate != nullptr && json_number_value(rate) == 30) found.push_back("\"frameRate\": 30");
  // Grows to the latest frame that an animation or a key reaches. With animations ending at 20 and
  // 45 and a track ending at 50 it becomes 50, so a written duration of 50 is reported and one of
  // 60 is not.
  json_int_t last = 0;
  const json_t* animations = json_object_get(timeline, "animations");
  for (size_t i = 0; i < json_array_size(animations); ++i) {
    last = std::max(last, json_integer_value(json_object_get(json_array_get(animations, i), "to")));
  }
  const json_t* tracks = json_object_get(timeline, "tracks");
  for (size_t t = 0; t < json_array_size(tracks); ++t) {
    const json_t* track = json_array_get(tracks, t);
    const json_t* keys = json_object_get(track, "keys");
    const size_t count = json_array_size(keys);
    if (count > 0) {
      // Element 0 of a key is its frame. Reading the last key is enough, since the loader refuses
      // keys that are not in ascending order.
      last = std::max(last, json_integer_value(json_array_get(json_array_get(keys, count - 1), 0)));
    }
    const std::string property = json_string_value(json_object_get(track, "property"));
    const json_t* interpolation = json_object_get(track, "interpolation");
    // A repeat is needless only where values jump. In a linear track [0, 1], [10, 1], [20, 5] the
    // middle key holds the value at 1 until frame 10; without it the rise would begin at 0.
    const bool stepped =
        property == "visible" || property == "texture" ||
        (interpolation != nullptr && std::string(json_string_value(interpolation)) == "step");
    for (size_t k = 1; stepped && k < count; ++k) {
      // The frames differ by nature, so they are cut off before comparing: [5, true] and [9, true]
      // both become [true]. Copies are used because the cut would otherwise change the document,
      // whose keys are read again on the next turn.
      json_t* before = json_deep_copy(json_array_get(keys, k - 1));
      json_t* key = json_deep_copy(json_array_get(keys, k));
      json_array_remove(before, 0);
      json_array_remove(key, 0);
      if (json_equal(before, key)) {
        found.push_back("tracks[" + std::to_string(t) + "] keys[" + std::to_string(k) +
                        "] repeats the value before it");
      }
      // A deep copy is a new reference owned here, unlike the borrowed ones the getters return.
      json_decref(before);
      json_decref(key);
    }
  }
  const json_t* duration = json_object_get(timeline, "duration");
  if (duration != nullptr && json_integer_value(duration) == last) {
    found.push_back("\"duration\" is the last frame used");
  }
}

// Walks the folders itself because json_load_file needs a full path, not a name for the search
// paths.
TEST_F(ScenePackTest, SceneFilesWriteNoDefaultsAndNoRepeatedStepKeys) {
  const fs::path root = HeadlessHost::defaultResourceRoot();
  int files = 0;
  for (const char* folder : {"Armatures", "scenes"}) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".csb") continue;
      SCOPED_TRACE(entry.path().filename().string());
      ++files;
      json_error_t error;
      json_t* document = json_load_file(entry.path().c_str(), 0, &error);
      ASSERT_NE(document, nullptr) << error.text;
      std::vector<std::string> found;
      // Both collectors borrow from the document, so it is released after them. The findings are
      // plain strings and do not depend on it.
      collectNodeDefaults(json_object_get(document, "root"), "root", found);
      collectTimelineDefaults(json_object_get(document, "timeline"), found);
      for (const std::string& line : found) ADD_FAILURE() << line;
      json_decref(document);
    }
  }
  // Without this, a pack with neither folder would pass with nothing checked.
  EXPECT_GT(files, 0);
}

// World corners of every sprite under `node`, in visiting order.
std::vector<Vec2> spriteCorners(Node* node) {
  // Four corners a sprite in a fixed order, so two lists taken from the same unchanged tree match
  // index by index. Going through the world transform makes a move of any ancestor show up here
  // too.
  std::vector<Vec2> corners;
  forEachNode(node, "", [&](Node* n, const std::string&) {
    if (dynamic_cast<Sprite*>(n) == nullptr) return;
    const AffineTransform t = n->getNodeToWorldTransform();
    const Size s = n->getContentSize();
    for (Vec2 corner : {Vec2(0, 0), Vec2(s.width, 0), Vec2(0, s.height), Vec2(s.width, s.height)}) {
      corners.push_back(t.apply(corner));
    }
  });
  return corners;
}

// Pairs corners by index and returns the longest distance: a corner going from (10, 10) to (13,
// 14) counts as 5. The maximum, not an average, lets one moving part stand out among many still
// ones. Empty lists give 0, and a longer list is read only as far as the shorter one goes.
float largestMove(const std::vector<Vec2>& from, const std::vector<Vec2>& to) {
  float largest = 0;
  for (size_t i = 0; i < from.size() && i < to.size(); ++i)
    largest = std::max(largest, (to[i] - from[i]).length());
  return largest;
}

// Checks each rig's structure first, then plays through its animations by frame jumps and measures
// how far the sprites travel.
TEST_F(ScenePackTest, CharacterRigsHaveTheirPartsAndAnimationsThatMoveThem) {
  struct Case {
    const char* file;
    // A girl's rig must also have the animation "main"; nothing is asked of the boy's in that
    // respect.
    bool girl;
  };
  const Case rigs[] = {
      {"girl1.csb", true}, {"girl2.csb", true}, {"girl3.csb", true}, {"boy.csb", false}};
  const char* parts[] = {"full/lower/upper/face/eyesFront",
                         "full/lower/upper/face/lips",
                         "full/lower/upper/face/hair",
                         "full/lower/upper/dress",
                         "full/lower/shoesL",
                         "full/lower/shoesR",
                         "full/lower/upper/armR"};
  for (const Case& c : rigs) {
    SCOPED_TRACE(c.file);
    Node* rig = SceneFile::loadNode(c.file);
    Timeline* timeline = SceneFile::loadTimeline(c.file);
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(timeline, nullptr);
    Node* eyeBalls = rig->getChildByPath("full/lower/upper/face/eyes/eyeBalls");
    ASSERT_NE(eyeBalls, nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(eyeBalls), nullptr)
        << "the make-up scene gives eyeBalls a lens picture";
    ASSERT_EQ(eyeBalls->getChildrenCount(), 2u);
    for (Node* eyeball : eyeBalls->getChildren()) {
      auto* sprite = dynamic_cast<Sprite*>(eyeball);
      ASSERT_NE(sprite, nullptr);
      EXPECT_NE(sprite->getTexture(), nullptr);
    }
    for (const char* part : parts) EXPECT_NE(rig->getChildByPath(part), nullptr) << part;

    layer->addChild(rig);
    timeline->runOn(rig);
    std::vector<std::string> animations = {"wave", "idle", "talking", "dancing"};
    if (c.girl) animations.push_back("main");
    Node* arm = rig->getChildByPath("full/lower/upper/armR");
    for (const std::string& name : animations) {
      SCOPED_TRACE(name);
      const AnimationInfo* info = timeline->getAnimationInfo(name);
      ASSERT_NE(info, nullptr);
      // The reference pose is the first frame of this animation, so a difference to the animation
      // before it does not count as movement.
      timeline->gotoFrameAndPause(info->startIndex);
      const std::vector<Vec2> rest = spriteCorners(rig);
      const std::vector<Vec2> armRest = spriteCorners(arm);
      float moved = 0;
      float armMoved = 0;
      // Looks at each frame and keeps the largest distance, because an animation may end where it
      // began: comparing only its first and last frames would then give 0.
      for (int frame = info->startIndex; frame <= info->endIndex; ++frame) {
        timeline->gotoFrameAndPause(frame);
        moved = std::max(moved, largestMove(rest, spriteCorners(rig)));
        armMoved = std::max(armMoved, largestMove(armRest, spriteCorners(arm)));
      }
      EXPECT_GE(moved, 3) << "the rig visibly moves";
      // The whole-rig limit could be met by some other part, so the arm's own corners are measured
      // for this one.
      if (name == "wave") {
        EXPECT_GE(armMoved, 100) << "the arm waves";
      }
    }
    rig->removeFromParent();
  }
  // The trace is not emptied between rigs, so this one check covers the lines from all of them.
  EXPECT_TRUE(logLines().empty());
}

// The tables hold two ways of being unseen. Layers such as faceMask0 are visible with opacity 0,
// so raising the opacity is enough to show them; pieces such as dressupPlaced1 are hidden with
// full opacity, so they appear completely once made visible.
TEST_F(ScenePackTest, TheBrideRigHoldsWhatTheScenesChange) {
  struct Part {
    const char* path;
    bool visible;
    int opacity;
  };
  const std::string face = "full/lower/upper/face/";
  const Part parts[] = {
      {"faceMask0", true, 0},        {"faceMask1", true, 0},
      {"faceMask2", true, 0},        {"eyesFront/lemon0", true, 0},
      {"eyesFront/lemon1", true, 0}, {"eyesFront/makeupPlaced1", false, 255},
      {"makeupPlaced2", false, 255}, {"lips/makeupPlaced3", false, 255},
      {"lips/lipOpt", false, 255},   {"lips/lip2_33", true, 255},
      {"hair/hairs2_19", true, 255}, {"hair/dressupPlaced1", false, 255},
  };
  const Part body[] = {
      {"full/lower/upper/dress/dressupPlaced0", false, 255},
      {"full/lower/upper/dress/dressupPlaced3", false, 255},
      {"full/lower/upper/dress/dress_4", true, 255},
      {"full/lower/upper/dress/dress1_5", true, 255},
      {"full/lower/shoesL/dressupPlaced2", false, 255},
      {"full/lower/shoesL/shoeL_35", true, 255},
      {"full/lower/shoesR/shoeR_36", true, 255},
  };
  Node* bride = SceneFile::loadNode("girl1.csb");
  ASSERT_NE(bride, nullptr);
  // An ASSERT inside the lambda returns from the lambda alone, so one missing part does not keep
  // the others from being checked.
  auto check = [&](const std::string& path, const Part& part) {
    SCOPED_TRACE(path);
    Node* node = bride->getChildByPath(path);
    ASSERT_NE(node, nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(node), nullptr);
    EXPECT_EQ(node->isVisible(), part.visible);
    EXPECT_EQ(node->getOpacity(), part.opacity);
  };
  for (const Part& part : parts) check(face + part.path, part);
  for (const Part& part : body) check(part.path, part);

  // The hotel's camera prop: tags 313, 314, 315 under "upper", then "cam", hidden.
  Node* holder = bride->getChildByPath("full/lower/upper");
  // Goes down one level a turn, 314 being sought under 313 and 315 under 314. The check at the
  // head of the loop covers the link found on the turn before, and the one after it covers the
  // last.
  for (int tag : {313, 314, 315}) {
    ASSERT_NE(holder, nullptr);
    holder = holder->getChildByTag(tag);
  }
  ASSERT_NE(holder, nullptr);
  Node* cam = holder->getChildByName("cam");
  ASSERT_NE(cam, nullptr);
  EXPECT_FALSE(cam->isVisible());
}

// A node's box in the root's space (the scene root sits at the layer's origin).
Rect rootBox(const Node* node) {
  // The bounding box is in the parent's space, so the parent's transform is applied to it, not the
  // node's own. Two opposite corners give the exact box as long as no ancestor is rotated. Taking
  // minimum and absolute difference handles mirrored parents: corners at x 300 and 200 give a left
  // edge of 200 and a width of 100.
  const Rect box = node->getBoundingBox();
  const Node* parent = node->getParent();
  if (parent == nullptr) return box;
  const Vec2 a = parent->convertToWorldSpace(box.origin);
  const Vec2 b = parent->convertToWorldSpace({box.maxX(), box.maxY()});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Counts the steps between the first and last frame, so 10 to 37 is 27. A missing animation gives
// -1, which would slip under an upper limit; the caller therefore also asks for at least 0.
int frames(Timeline* timeline, const std::string& animation) {
  const AnimationInfo* info = timeline->getAnimationInfo(animation);
  return info != nullptr ? info->endIndex - info->startIndex : -1;
}

// The authoring rules of the invitation, cleaning and spa scenes (docs/scene-format.md): the
// timing their code relies on, the rubbed layers' start opacities, and the scenes' fixed
// rectangles and points lying on the art. The numbers are the ones the scenes' rules use.
TEST_F(ScenePackTest, TheInvitationCleaningAndSpaFilesMeetTheirRules) {
  struct Limit {
    const char* file;
    const char* animation;
    // The limits are the delays at 30 frames a second, rounded down: 0.15 s is 4.5 and gives 4,
    // 0.9 s gives 27 and 3.6 s gives 108.
    int maxFrames;
    const char* why;
  };
  const Limit limits[] = {
      {"invitationLunch.csb", "enter", 4, "its idle0 replaces it after 0.15 s"},
      {"cleaningDust.csb", "enter", 27, "the tools' homes are read 0.9 s after it starts"},
      {"spaMask.csb", "enter", 27, "the tools' homes are read 0.9 s after it starts"},
      {"packing.csb", "enterBox", 108, "the items can be taken 3.6 s after it starts"},
  };
  for (const Limit& limit : limits) {
    SCOPED_TRACE(limit.file);
    Timeline* timeline = SceneFile::loadTimeline(limit.file);
    ASSERT_NE(timeline, nullptr);
    const int length = frames(timeline, limit.animation);
    EXPECT_GE(length, 0);
    EXPECT_LE(length, limit.maxFrames) << limit.why;
  }

  // The invitation: each girl's mouth in her mouth rectangle, each treat and item at its
  // return point, the cart on the cart rectangle, the grid's slots on its panel.
  Node* invitation = SceneFile::loadNode("invitation.csb");
  ASSERT_NE(invitation, nullptr);
  struct Mouth {
    const char* lips;
    Rect rect;
  };
  const std::string face = "/full/lower/upper/face/lips/";
  const Mouth mouths[] = {
      {"girl1", {108, 495, 46, 46}}, {"girl3", {290, 484, 46, 46}}, {"girl2", {467, 485, 46, 46}}};
  for (const Mouth& m : mouths) {
    SCOPED_TRACE(m.lips);
    // The mouth sprite has another name under girl1 than under the other two, hence the choice in
    // the path.
    Node* lips = invitation->getChildByPath(std::string(m.lips) + face +
                                            (std::string(m.lips) == "girl1" ? "lip2_33" : "mouth"));
    ASSERT_NE(lips, nullptr);
    const Rect box = rootBox(lips);
    // Only the centre has to lie inside. For girl1 that means x from 108 to 154 and y from 495 to
    // 541.
    EXPECT_TRUE(m.rect.containsPoint({box.midX(), box.midY()}));
  }
  const Vec2 returnPoints[] = {{127, 246}, {318, 222}, {548, 256}, {541, 691}, {567, 698},
                               {620, 560}, {592, 422}, {637, 407}, {558, 339}, {508, 340}};
  // The points run through both groups: 0 to 2 are the treats, and index 3, (541, 691), is
  // shoppingItem0.
  for (int i = 0; i < 10; ++i) {
    const std::string path =
        i < 3 ? "ani2/eatable" + std::to_string(i) : "ani5/shoppingItem" + std::to_string(i - 3);
    SCOPED_TRACE(path);
    Node* node = invitation->getChildByPath(path);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPosition(), returnPoints[i]);
  }
  Timeline* shop = SceneFile::loadTimeline("invitationShopping.csb");
  Node* cart = invitation->getChildByPath("ani5/shoppingCart1");
  ASSERT_NE(cart, nullptr);
  // This timeline runs on the group, not on the scene's root, so its track paths begin below
  // "ani5". It starts after the item positions were compared, because from here on it may move
  // what the group holds.
  shop->runOn(invitation->getChildByName("ani5"));
  // The cart is measured on the last frame of its entrance, where it comes to rest.
  shop->gotoFrameAndPause(shop->getAnimationInfo("enter")->endIndex);
  EXPECT_TRUE(rootBox(cart).intersectsRect(Rect{103, 279, 300, 120}));
  Node* grid = invitation->getChildByPath("ani6/grid");
  ASSERT_NE(grid, nullptr);
  // The panel's box is in the grid's space, and the slots are given in that same space, so neither
  // needs converting.
  const Rect panel = grid->getChildByName("panel")->getBoundingBox();
  for (Vec2 slot : {Vec2{123, 343}, Vec2{123, 177}}) EXPECT_TRUE(panel.containsPoint(slot));
  for (const char* arrow : {"up", "down"}) EXPECT_NE(grid->getChildByName(arrow), nullptr) << arrow;
  for (const char* folder : {"0-card/", "1-decoration/", "2-ribbon/"}) {
    // Asks for 36 pictures, six in each of three folders and their "small" subfolders, such as
    // "invitationScene/1-decoration/small/4.png".
    for (int n = 0; n < 6; ++n) {
      for (const std::string& kind : {std::string(""), std::string("small/")}) {
        const std::string file =
            "invitationScene/" + std::string(folder) + kind + std::to_string(n) + ".png";
        EXPECT_TRUE(Stage::get().files().isFileExist(file)) << file;
      }
    }
  }

  // The cleaning: the dirt starts full, the particles are emitters.
  Node* cleaning = SceneFile::loadNode("cleaning.csb");
  ASSERT_NE(cleaning, nullptr);
  for (int i = 0; i < 4; ++i) {
    Node* dirt = cleaning->getChildByName("fixed" + std::to_string(i));
    ASSERT_NE(dirt, nullptr);
    EXPECT_EQ(dirt->getOpacity(), 255) << "dirt " << i;
  }
  // The cast gives null for a missing node as well as for one of another kind, so one check covers
  // both.
  for (const char* name : {"dustP0", "dustP1"})
    EXPECT_NE(dynamic_cast<ParticleSystem*>(cleaning->getChildByName(name)), nullptr) << name;

  // The spa: the face rectangle lies on the bride's face; the rubbed layers start clear.
  Node* spa = SceneFile::loadNode("spa.csb");
  ASSERT_NE(spa, nullptr);
  Node* bridesFace = spa->getChildByPath("girl1/full/lower/upper/face");
  ASSERT_NE(bridesFace, nullptr);
  // Covers x from 262 to 472 and y from 544 to 794. The face's centre must lie within it, and its
  // size may differ by 20: a width from 190 to 230, a height from 230 to 270.
  const Rect faceRect{262, 544, 210, 250};
  const Rect faceBox = rootBox(bridesFace);
  EXPECT_TRUE(faceRect.containsPoint({faceBox.midX(), faceBox.midY()}));
  EXPECT_NEAR(faceBox.size.width, faceRect.size.width, 20);
  EXPECT_NEAR(faceBox.size.height, faceRect.size.height, 20);
  for (const char* mask : {"faceMask0", "faceMask2", "eyesFront/lemon0", "eyesFront/lemon1"}) {
    Node* node = bridesFace->getChildByPath(mask);
    ASSERT_NE(node, nullptr) << mask;
    EXPECT_EQ(node->getOpacity(), 0) << mask;
  }
}

// The main menu's overlay tests its buttons by their boxes whatever is showing: the picture
// counts as up from opacity 251 on, and the privacy modal's buttons are tested without
// asking whether the modal is open, so at rest they lie off the screen.
TEST_F(ScenePackTest, TheMainMenuOverlayFileKeepsItsButtonsOutOfReachAtRest) {
  Node* root = SceneFile::loadNode("mainAdPort.csb");
  Timeline* timeline = SceneFile::loadTimeline("mainAdPort.csb");
  ASSERT_NE(root, nullptr);
  ASSERT_NE(timeline, nullptr);
  // Centred on (320, 480), a root of 640 x 960 covers the screen exactly, so world boxes can be
  // compared with it.
  root->setAnchorPoint({0.5f, 0.5f});
  root->setPosition(320, 480);
  layer->addChild(root);
  timeline->runOn(root);
  Node* picture = root->getChildByName("ad");
  ASSERT_NE(picture, nullptr);
  const Rect screen{0, 0, 640, 960};
  // Looks at the box alone and ignores visibility and opacity, as the overlay's own button test
  // does.
  auto onScreen = [&screen](Node* node) {
    const AffineTransform t = node->getNodeToWorldTransform();
    const Size s = node->getContentSize();
    const Vec2 a = t.apply({0, 0}), b = t.apply({s.width, s.height});
    const Rect box{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                   std::fabs(b.y - a.y)};
    return box.intersectsRect(screen);
  };
  auto modalButtonsOffScreen = [&] {
    for (const char* name : {"modal/cross", "modal/btnOk", "modal/link"}) {
      Node* button = root->getChildByPath(name);
      ASSERT_NE(button, nullptr) << name;
      EXPECT_FALSE(onScreen(button)) << name;
    }
  };
  // Steps until the animation has stopped, whatever its length, so the next check sees its end
  // pose. It has to play without looping, or the loop would not end. A missing animation leaves
  // the lambda before any step.
  auto playToEnd = [&](const char* animation) {
    ASSERT_TRUE(timeline->play(animation, false)) << animation;
    while (timeline->isPlaying()) host->step();
  };

  // The order from here on matters, since each animation starts from the state the one before it
  // left. The modal's buttons are checked before it first opens and again after it has closed.
  timeline->gotoFrameAndPause(0);
  EXPECT_LE(picture->getOpacity(), 250) << "frame 0";
  modalButtonsOffScreen();
  playToEnd("adIncoming");
  EXPECT_EQ(picture->getOpacity(), 255) << "the picture is up";
  EXPECT_TRUE(onScreen(root->getChildByPath("ad/cross")));
  playToEnd("adOutGoing");
  EXPECT_LE(picture->getOpacity(), 250) << "the picture is down";
  playToEnd("policyInComing");
  for (const char* name : {"modal/cross", "modal/btnOk", "modal/link"})
    EXPECT_TRUE(onScreen(root->getChildByPath(name))) << name << " shows with the modal";
  playToEnd("policyOutGoing");
  modalButtonsOffScreen();
  EXPECT_LE(picture->getOpacity(), 250);
}

}  // namespace
}  // namespace gv::test
