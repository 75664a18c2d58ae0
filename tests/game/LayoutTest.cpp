// The shipped scenes as a child meets them, on the headless host with the real pack: the
// top buttons stand apart and are big enough for a finger, no hint arrow ever lies over a
// button (a tap on the arrow would leave the scene), no party decoration is ever hidden
// under one, and everything a child drags or taps has a picture of at least 72 x 72 design
// units.
#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "gv/menu/MenuItemImage.h"
#include "gv/node/Sprite.h"
#include "gv/scene/SceneFile.h"
#include "gv/service/FileUtils.h"
#include "gv/timeline/Timeline.h"
#include "scenes/GameSceneFrame.h"
#include "scenes/SceneProfile.h"

namespace gv::test {
namespace {

constexpr float kFinger = 72;  // about 40 pt on a phone

const char* const kSceneClasses[] = {"GamePlaySceneProposal", "GamePlaySceneInvitation",
                                     "GamePlaySceneCleaning", "GamePlaySceneSpa",
                                     "GamePlaySceneManicure", "GamePlaySceneMakeup",
                                     "GamePlaySceneDressup",  "GamePlaySceneParty",
                                     "GamePlayScenePacking",  "GamePlaySceneHotel"};

struct Box {
  std::string name;
  Rect rect;
};

// The box of `size` around `position` (by `anchor`) in `parent`'s space, in world units.
Rect worldRect(const Node* parent, Vec2 position, Size size, Vec2 anchor) {
  const Vec2 low = position - Vec2(size.width * anchor.x, size.height * anchor.y);
  const Vec2 a = parent->convertToWorldSpace(low);
  const Vec2 b = parent->convertToWorldSpace(low + Vec2(size.width, size.height));
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

Rect worldBox(const Node* node) {
  const Rect box = node->getBoundingBox();
  return worldRect(node->getParent(), box.origin, box.size, {0, 0});
}

// Overlapping or sharing an edge: two badges that touch read as one.
bool touches(const Rect& a, const Rect& b) {
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() &&
         b.minY() <= a.maxY();
}

std::string describe(const Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.0f, %.0f) %.0f x %.0f", r.minX(), r.minY(), r.size.width,
                r.size.height);
  return text;
}

class LayoutTest : public GameFixture {
 protected:
  // Each scene on a host of its own, as the player starts it.
  GameSceneFrame* open(const char* sceneClass) {
    TearDown();
    launch(sceneClass);
    return screen<GameSceneFrame>();
  }

  // The standard buttons the scene shows, each at the size it is shown at (the free-play
  // scenes' capture button waits at scale 0 for the first item).
  static std::vector<Box> buttons(GameSceneFrame* scene, const SceneProfile& profile) {
    std::vector<Box> found = {{"home", worldBox(scene->getHomeButton())}};
    if (scene->getNextButton() != nullptr)
      found.push_back({"next", worldBox(scene->getNextButton())});
    if (profile.capture != CaptureUse::None) {
      const Sprite* capture = scene->getCaptureButton();
      found.push_back({"capture", worldRect(scene, capture->getPosition(),
                                            capture->getContentSize(), capture->getAnchorPoint())});
    }
    found.push_back({"sound", worldBox(scene->getSoundItem())});
    return found;
  }
};

TEST_F(LayoutTest, TopButtonsAreBigEnoughAndNeighboursDoNotTouch) {
  for (int number = 1; number <= 10; ++number) {
    SCOPED_TRACE(kSceneClasses[number - 1]);
    GameSceneFrame* scene = open(kSceneClasses[number - 1]);
    ASSERT_NE(scene, nullptr);
    const std::vector<Box> shown = buttons(scene, *findSceneProfile(number));
    for (size_t i = 0; i < shown.size(); ++i) {
      EXPECT_GE(shown[i].rect.size.width, kFinger) << shown[i].name;
      EXPECT_GE(shown[i].rect.size.height, kFinger) << shown[i].name;
      for (size_t j = i + 1; j < shown.size(); ++j) {
        EXPECT_FALSE(touches(shown[i].rect, shown[j].rect))
            << shown[i].name << " " << describe(shown[i].rect) << " touches " << shown[j].name
            << " " << describe(shown[j].rect);
      }
    }
  }
}

// The scene file's include blocks: child name and the file it includes.
std::vector<std::pair<std::string, std::string>> includes(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> found;
  json_error_t error;
  json_t* root = json_load_file(Stage::get().files().fullPathForFilename(file).c_str(), 0, &error);
  if (root == nullptr) return found;
  json_t* children = json_object_get(json_object_get(root, "root"), "children");
  for (size_t i = 0; i < json_array_size(children); ++i) {
    json_t* child = json_array_get(children, i);
    const char* name = json_string_value(json_object_get(child, "name"));
    const char* included = json_string_value(json_object_get(child, "include"));
    if (name != nullptr && included != nullptr) found.emplace_back(name, included);
  }
  json_decref(root);
  return found;
}

void collectArrows(Node* node, const std::string& path,
                   std::vector<std::pair<Node*, std::string>>& out) {
  for (Node* child : node->getChildren()) {
    const std::string childPath = path.empty() ? child->getName() : path + "/" + child->getName();
    if (child->getName().starts_with("arrow")) out.emplace_back(child, childPath);
    collectArrows(child, childPath, out);
  }
}

TEST_F(LayoutTest, NoHintArrowEverLiesOverAButton) {
  int arrowsSeen = 0;
  for (int number = 1; number <= 10; ++number) {
    SCOPED_TRACE(kSceneClasses[number - 1]);
    const SceneProfile& profile = *findSceneProfile(number);
    GameSceneFrame* scene = open(kSceneClasses[number - 1]);
    ASSERT_NE(scene, nullptr);
    const std::vector<Box> shown = buttons(scene, profile);
    for (const auto& [groupName, file] : includes(profile.mainFile)) {
      Node* group = nullptr;
      for (Node* child : scene->getSceneRoot()->getChildren()) {
        if (child->getName() == groupName) group = child;
      }
      ASSERT_NE(group, nullptr) << groupName;
      std::vector<std::pair<Node*, std::string>> arrows;
      collectArrows(group, "", arrows);
      if (arrows.empty()) continue;
      RefPtr<Timeline> timeline(SceneFile::loadTimeline(file));
      for (const auto& [arrow, path] : arrows) {
        ++arrowsSeen;
        // Every place its group's timeline puts it, and where the file puts it.
        std::vector<Vec2> places = {arrow->getPosition()};
        if (timeline) {
          for (const TimelineTrack& track : timeline->getTracks()) {
            if (track.path != path || track.property != TimelineTrack::Property::Position) continue;
            for (const TimelineTrack::Key& key : track.keys) places.push_back(key.value);
          }
        }
        const Size size(arrow->getContentSize().width * std::abs(arrow->getScaleX()),
                        arrow->getContentSize().height * std::abs(arrow->getScaleY()));
        for (Vec2 place : places) {
          const Rect box = worldRect(arrow->getParent(), place, size, arrow->getAnchorPoint());
          for (const Box& button : shown) {
            EXPECT_FALSE(box.intersectsRect(button.rect))
                << file << " " << path << " at " << describe(box) << " over " << button.name << " "
                << describe(button.rect);
          }
        }
      }
    }
  }
  EXPECT_GE(arrowsSeen, 15) << arrowsSeen << " arrows: the scenes' hint arrows were all found";
}

struct Target {
  const char* scene;
  const char* path;  // below the scene root, as a script names it
};

// Things a child taps that are not the scene's tools. The design fixes no touch target's
// picture size; the places it fixes by a rectangle (the proposal's phone and answers, the
// hotel's camera) are areas of the screen, not pictures, and are not measured here.
const Target kTapped[] = {
    {"GamePlaySceneProposal", "btn0"},           {"GamePlaySceneProposal", "btn1"},
    {"GamePlaySceneInvitation", "ani6/bg/btn3"}, {"GamePlaySceneManicure", "btn0"},
    {"GamePlaySceneManicure", "btn1"},           {"GamePlaySceneParty", "knife"},
};

Node* findBelow(Node* root, const std::string& path) {
  Node* node = root;
  size_t start = 0;
  while (node != nullptr && start <= path.size()) {
    const size_t end = std::min(path.find('/', start), path.size());
    const std::string name = path.substr(start, end - start);
    Node* next = nullptr;
    for (Node* child : node->getChildren()) {
      if (child->getName() == name) next = child;
    }
    node = next;
    start = end + 1;
  }
  return node;
}

std::string pathBelow(const Node* root, const Node* node) {
  std::vector<std::string> names;
  for (const Node* n = node; n != nullptr && n != root; n = n->getParent())
    names.push_back(n->getName());
  std::string path;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!path.empty()) path += '/';
    path += *name;
  }
  return path;
}

// The party's placed decorations grow as they land and slide sideways in the free play at
// their own height: none may pass under a top button at any x.
TEST_F(LayoutTest, NoPlacedPartyDecorationEverLiesUnderAButton) {
  const SceneProfile& profile = *findSceneProfile(8);
  GameSceneFrame* scene = open(kSceneClasses[8 - 1]);
  ASSERT_NE(scene, nullptr);
  const std::vector<Box> shown = buttons(scene, profile);
  RefPtr<Timeline> timeline(SceneFile::loadTimeline("partyItems.csb"));
  ASSERT_TRUE(timeline);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "btn" + std::to_string(i);
    SCOPED_TRACE(name);
    Node* place = findBelow(scene->getSceneRoot(), "ani2/" + name);
    ASSERT_NE(place, nullptr);
    float largest = std::abs(place->getScaleY());
    for (const TimelineTrack& track : timeline->getTracks()) {
      if (track.path != name || track.property != TimelineTrack::Property::Scale) continue;
      for (const TimelineTrack::Key& key : track.keys) largest = std::max(largest, key.value.y);
    }
    const Size size = place->getContentSize();
    const Rect box =
        worldRect(place->getParent(), place->getPosition(),
                  {size.width * largest, size.height * largest}, place->getAnchorPoint());
    for (const Box& button : shown) {
      EXPECT_TRUE(box.maxY() < button.rect.minY() || button.rect.maxY() < box.minY())
          << name << " at " << describe(box) << " at its largest would pass under " << button.name
          << " " << describe(button.rect);
    }
  }
}

TEST_F(LayoutTest, EverythingToDragOrTapIsAtLeastAFingerSquare) {
  for (const char* sceneClass : kSceneClasses) {
    SCOPED_TRACE(sceneClass);
    GameSceneFrame* scene = open(sceneClass);
    ASSERT_NE(scene, nullptr);
    std::vector<Node*> targets;
    targets.reserve(size_t(scene->getToolCount()) + std::size(kTapped));
    for (int i = 0; i < scene->getToolCount(); ++i) targets.push_back(scene->getTool(i));
    for (const Target& t : kTapped) {
      if (std::string(t.scene) != sceneClass) continue;
      targets.push_back(findBelow(scene->getSceneRoot(), t.path));
      ASSERT_NE(targets.back(), nullptr) << t.path;
    }
    for (Node* target : targets) {
      const std::string path = pathBelow(scene->getSceneRoot(), target);
      // A tool that pops in by its timeline waits at scale 0 and comes up at full size.
      const float scale = target->getScaleX() != 0 ? std::abs(target->getScaleX()) : 1;
      const float scaleY = target->getScaleY() != 0 ? std::abs(target->getScaleY()) : 1;
      const Size size = target->getContentSize();
      EXPECT_GE(size.width * scale, kFinger) << path << " is " << size.width * scale << " wide";
      EXPECT_GE(size.height * scaleY, kFinger) << path << " is " << size.height * scaleY << " high";
    }
  }
}

}  // namespace
}  // namespace gv::test
