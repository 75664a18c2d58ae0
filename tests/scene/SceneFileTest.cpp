/*
 * Checks how scene files become node trees and timelines, and what is logged when they cannot.
 * Most inputs are small texts passed in directly or written to the host's writable folder; the
 * rest are fixed test files. Loaded files stay in a static cache, and so do some complaints, so
 * tests that repeat a load clear the cache and the trace between cases. Failures are judged on the
 * null result and on the exact log lines together, since a fault should be told once and name its
 * place.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "SceneFileFixture.h"
#include "gv/node/Sprite.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/timeline/Timeline.h"
#include "gv/ui/Button.h"
#include "gv/ui/ProgressBar.h"

namespace gv::test {
namespace {

using SceneFileTest = SceneFileFixture;

// Turns the cast into a plain function, so a table row can hold is<Button> as a function pointer.
// is<Node> holds for any node at all, so rows using it do not rule out a more special kind.
template <class T>
bool is(const Node* node) {
  return dynamic_cast<const T*>(node) != nullptr;
}

// One file holds a node of each kind. The table compares the properties they share, and the checks
// after the loop look at what belongs to a single kind.
TEST_F(SceneFileTest, BuildsEveryKindWithItsProperties) {
  Node* root = SceneFile::loadNode("kinds.csb");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getName(), "kinds");
  EXPECT_EQ(root->getContentSize(), Size(640, 960));

  struct Case {
    const char* name;
    bool (*kind)(const Node*);
    int tag;
    Vec2 position;
    Vec2 anchor;
    Size size;
    Vec2 scale;
    float rotation;
    bool visible;
    int opacity;
    int z;
  };
  const Case cases[] = {
      {"plain", is<Node>, 7, {10, 20}, {0.25f, 0.75f}, {30, 40}, {2, 3}, 45, false, 128, 5},
      {"picture", is<Sprite>, -1, {320, 480}, {0.5f, 0.5f}, {100, 100}, {1, 1}, 0, true, 255, 0},
      {"part", is<Sprite>, -1, {0, 0}, {0.5f, 0.5f}, {30, 40}, {0.5f, 0.5f}, 0, true, 255, 0},
      {"press", is<Button>, 3, {0, 0}, {0.5f, 0.5f}, {76, 76}, {1, 1}, 0, true, 255, 0},
      {"sparkle", is<ParticleSystem>, -1, {0, 0}, {0, 0}, {0, 0}, {1, 1}, 0, true, 255, 0},
      {"bar", is<ProgressBar>, -1, {0, 0}, {0.5f, 0.5f}, {100, 100}, {1, 1}, 0, true, 255, 0},
      {"group", is<Node>, -1, {0, 0}, {0, 0}, {0, 0}, {1, 1}, 0, true, 255, 0},
      {"back", is<Node>, -1, {0, 0}, {0, 0}, {0, 0}, {1, 1}, 0, true, 255, -1},
  };
  // A missing node ends the test, as the lines below it read through the pointer; a wrong value
  // lets the other rows go on.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = root->getChildByName(c.name);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(c.kind(node));
    EXPECT_EQ(node->getTag(), c.tag);
    EXPECT_EQ(node->getPosition(), c.position);
    EXPECT_EQ(node->getAnchorPoint(), c.anchor);
    EXPECT_EQ(node->getContentSize(), c.size);
    EXPECT_EQ(node->getScaleX(), c.scale.x);
    EXPECT_EQ(node->getScaleY(), c.scale.y);
    EXPECT_EQ(node->getRotation(), c.rotation);
    EXPECT_EQ(node->isVisible(), c.visible);
    EXPECT_EQ(node->getOpacity(), c.opacity);
    EXPECT_EQ(node->getLocalZOrder(), c.z);
  }

  // The static casts lean on the kinds compared in the loop above.
  auto* part = static_cast<Sprite*>(root->getChildByName("part"));
  // The sprite shows a 30 x 40 piece of its picture starting at (10, 20), which is why its content
  // size in the table is 30 x 40.
  EXPECT_EQ(part->getTextureRect(), Rect(10, 20, 30, 40));
  EXPECT_EQ(part->getTextureFile(), "home.png");
  auto* bar = static_cast<ProgressBar*>(root->getChildByName("bar"));
  EXPECT_EQ(bar->getPercentage(), 40);
  EXPECT_EQ(bar->getMidpoint(), Vec2(1, 0.5f));
  ASSERT_NE(bar->getSprite(), nullptr);
  EXPECT_NE(bar->getSprite()->getTexture(), nullptr);
  auto* sparkle = static_cast<ParticleSystem*>(root->getChildByName("sparkle"));
  EXPECT_FALSE(sparkle->getConfig().isInert());

  // Drawing order: z first, then file order.
  const auto& children = root->getChildren();
  // "back" has z -1 and so comes first, "plain" has z 5 and comes last; the child list itself is
  // kept in drawing order.
  EXPECT_EQ(children.front()->getName(), "back");
  EXPECT_EQ(children.back()->getName(), "plain");
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(logLines().empty()) << logLines().front();
}

TEST_F(SceneFileTest, FindsNodesByNamePathAndTag) {
  Node* root = SceneFile::loadNode("kinds.csb");
  ASSERT_NE(root, nullptr);
  Node* deep = root->getChildByPath("group/inner/deep");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->getTag(), 12);
  Node* inner = root->getChildByName("group")->getChildByTag(11);
  ASSERT_NE(inner, nullptr);
  // Reaching the same node by tag and by path shows that both searches run over one tree.
  EXPECT_EQ(inner->getChildByTag(12), deep);
  // A gap in the middle of a path gives null, although the parts before it exist. The empty path
  // gives the node it is asked of.
  EXPECT_EQ(root->getChildByPath("group/missing/deep"), nullptr);
  EXPECT_EQ(root->getChildByPath(""), root);
}

TEST_F(SceneFileTest, IncludeCopiesAnotherFilesTreeWithOverrides) {
  Node* root = SceneFile::loadNode("holder.csb");
  ASSERT_NE(root, nullptr);
  Node* girl = root->getChildByName("girl");
  Node* twin = root->getChildByName("twin");
  ASSERT_NE(girl, nullptr);
  ASSERT_NE(twin, nullptr);
  EXPECT_EQ(girl->getPosition(), Vec2(200, 50));
  EXPECT_EQ(girl->getTag(), 4);
  EXPECT_EQ(twin->getPosition(), Vec2(400, 50));
  // The block's children come after the included root's.
  ASSERT_EQ(girl->getChildrenCount(), 2u);
  EXPECT_EQ(girl->getChildren()[0]->getName(), "full");
  EXPECT_EQ(girl->getChildren()[1]->getName(), "badge");
  // The twin includes the same file without adding children, so a count of 1 shows that the badge
  // given to the other copy did not leak into it.
  EXPECT_EQ(twin->getChildrenCount(), 1u);
  Node* face = girl->getChildByPath("full/lower/upper/face");
  ASSERT_NE(face, nullptr);
  // Two includes of one file must be separate nodes, or moving one girl's face would move the
  // other's.
  EXPECT_NE(face, twin->getChildByPath("full/lower/upper/face"));
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SceneFileTest, PicturesNameWhatTheBuiltTreeShowsEachOnceInTreeOrder) {
  Node* root = SceneFile::loadNode("holder.csb");
  ASSERT_NE(root, nullptr);
  std::vector<std::string> shown;
  // A std::function rather than a plain lambda, because it calls itself by name. It goes through
  // the tree parent first and keeps a picture where it is first seen.
  const std::function<void(const Node&)> visit = [&](const Node& node) {
    if (const auto* sprite = dynamic_cast<const Sprite*>(&node)) {
      const std::string& file = sprite->getTextureFile();
      if (!file.empty() && std::find(shown.begin(), shown.end(), file) == shown.end()) {
        shown.push_back(file);
      }
    }
    for (const Node* child : node.getChildren()) visit(*child);
  };
  visit(*root);
  // Guards the comparison below, which two empty lists would pass as well.
  ASSERT_GE(shown.size(), 3u);
  // The rig is included twice and shows its pictures twice; each is named once.
  EXPECT_EQ(SceneFile::pictures("holder.csb"), shown);
  EXPECT_TRUE(logLines().empty());

  for (const char* file : {"nothere.csb", "cycleA.csb"}) {
    SCOPED_TRACE(file);
    SceneFile::clearCache();
    host->trace().clear();
    EXPECT_EQ(SceneFile::loadNode(file), nullptr);
    const std::vector<std::string> loaderSaid = logLines();
    // A failure can be remembered and then not logged again, so the cache is emptied to make the
    // picture search report for itself.
    SceneFile::clearCache();
    host->trace().clear();
    EXPECT_TRUE(SceneFile::pictures(file).empty());
    EXPECT_EQ(logLines(), loaderSaid) << "the same one line as the loader";
  }
}

TEST_F(SceneFileTest, NearCopiesAreIncludesThatRenamePicturesAndShareTheTimeline) {
  // rig.csb shows "home.png" (armL) and "soundOn.png" (face); the copy renames by prefix,
  // the longest prefix winning, and leaves its own added children alone.
  const std::string copy = R"({"format": "gv-scene 1",
    "root": {"name": "copy", "include": "rig.csb",
             "textures": {"home": "next_btn", "sound": "wrong", "soundOn.png": "soundOff.png"},
             "children": [{"name": "own", "texture": "home.png"}]},
    "timeline": {"include": "rig.csb"}})";
  Node* root = SceneFile::loadNodeFromText(copy, "copy.csb");
  ASSERT_NE(root, nullptr);
  // Returns a readable text when the path leads to no sprite, so a failure prints that in place of
  // crashing.
  auto picture = [root](const char* path) {
    auto* sprite = dynamic_cast<Sprite*>(root->getChildByPath(path));
    return sprite != nullptr ? sprite->getTextureFile() : std::string("no sprite");
  };
  // Only the matching beginning is replaced: "home" becomes "next_btn" and the rest, ".png",
  // stays.
  EXPECT_EQ(picture("full/lower/upper/armL"), "next_btn.png");
  // "soundOn.png" begins with both "sound" and "soundOn.png"; the longer one decides, otherwise
  // the name would start with "wrong".
  EXPECT_EQ(picture("full/lower/upper/face"), "soundOff.png");
  EXPECT_EQ(picture("own"), "home.png") << "a texture alone makes a sprite; not renamed";
  RefPtr<Timeline> timeline = SceneFile::loadTimelineFromText(copy, "copy.csb");
  ASSERT_NE(timeline, nullptr);
  // The timeline carries the name of the file that was asked for, although its tracks come from
  // the included one.
  EXPECT_EQ(timeline->getSourceFile(), "copy.csb");
  ASSERT_NE(timeline->getAnimationInfo("nod"), nullptr);
  EXPECT_EQ(timeline->getDuration(), 20);
  EXPECT_EQ(timeline->getTracks().size(), 1u);
  EXPECT_TRUE(logLines().empty());
}

TEST_F(SceneFileTest, IncludeOverridesThatCannotApplyAreRefused) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"renames without an include",
       R"({"format": "gv-scene 1", "root": {"textures": {"a": "b"}}})",
       "bad.csb: root: 'textures' belongs to a node that includes a file"},
      {"renames that are not texts",
       R"({"format": "gv-scene 1", "root": {"include": "rig.csb", "textures": {"a": 3}}})",
       "bad.csb: root: 'textures' must map picture names (or their beginnings) to new ones"},
      {"a shared timeline with keys of its own",
       R"({"format": "gv-scene 1", "root": {},
           "timeline": {"include": "rig.csb", "duration": 4}})",
       "bad.csb: timeline: an included timeline takes no other keys"},
      {"a shared timeline from a missing file",
       R"({"format": "gv-scene 1", "root": {}, "timeline": {"include": "none.csb"}})",
       "bad.csb: timeline: include 'none.csb': none.csb: file not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->trace().clear();
    // Both halves are loaded for each case, because the first two faults lie in the tree and the
    // last two in the timeline. One line in total then also shows that the sound half adds no
    // complaint.
    Node* root = SceneFile::loadNodeFromText(c.text, "bad.csb");
    Timeline* timeline = SceneFile::loadTimelineFromText(c.text, "bad.csb");
    EXPECT_TRUE(root == nullptr || timeline == nullptr);
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::string("scene: ") + c.message);
  }
}

TEST_F(SceneFileTest, EveryLoadGivesAFreshTreeAndTimelineFromTheCache) {
  const std::string path = host->writableFolder() + "cached.csb";
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the next load.
  auto write = [&](const std::string& text) { std::ofstream(path) << text; };
  write(R"({"format": "gv-scene 1", "root": {"name": "first", "children": [{"name": "child"}]},
            "timeline": {"duration": 10, "animations": [{"name": "a", "from": 0, "to": 10}]}})");

  Node* one = SceneFile::loadNode(path);
  ASSERT_NE(one, nullptr);
  // Changes the first tree on purpose: if loads shared nodes with the cache, the second tree would
  // show the new name and position.
  one->getChildByName("child")->setPosition(5, 5);
  one->setName("changed");
  // Later loads come from the cache, not the file.
  write("not a scene file");
  Node* two = SceneFile::loadNode(path);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(one, two);
  EXPECT_EQ(two->getName(), "first");
  EXPECT_EQ(two->getChildByName("child")->getPosition(), Vec2(0, 0));

  RefPtr<Timeline> t1 = SceneFile::loadTimeline(path);
  RefPtr<Timeline> t2 = SceneFile::loadTimeline(path);
  ASSERT_NE(t1, nullptr);
  ASSERT_NE(t2, nullptr);
  // Timelines from the cache are separate objects as well, each with its own frame and target.
  // After three ticks the first stands at frame 3, while the second is still at 0 and runs on
  // nothing.
  EXPECT_NE(t1.get(), t2.get());
  EXPECT_EQ(t2->getAnimationInfo("a")->endIndex, 10);
  layer->addChild(one);
  t1->runOn(one);
  t1->play("a", false);
  host->step(3);
  EXPECT_EQ(t1->getCurrentFrame(), 3);
  EXPECT_EQ(t2->getCurrentFrame(), 0);
  EXPECT_EQ(t2->getTarget(), nullptr);
  EXPECT_TRUE(logLines().empty());

  // With the cache gone the overwritten text is read at last. Its parse error shows that the
  // earlier loads really did not touch the file.
  SceneFile::clearCache();
  EXPECT_EQ(SceneFile::loadNode(path), nullptr);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(logLines()[0], "scene: " + path + ": line 1: '[' or '{' expected near 'not'");
}

// Asking for the tree of a file with a faulty timeline succeeds and stays silent; the fault is
// logged when the timeline itself is asked for.
TEST_F(SceneFileTest, TreeAndTimelineFailSeparately) {
  EXPECT_NE(SceneFile::loadNode("brokenTimeline.csb"), nullptr);
  EXPECT_TRUE(logLines().empty());
  EXPECT_EQ(SceneFile::loadTimeline("brokenTimeline.csb"), nullptr);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_EQ(
      logLines()[0],
      "scene: brokenTimeline.csb: timeline/animations[0]: 'enter' ends (2) before it starts (5)");

  // A file without a timeline has an empty one.
  Timeline* empty =
      SceneFile::loadTimelineFromText(R"({"format": "gv-scene 1", "root": {}})", "t.csb");
  // The result is an object with duration 0 and no animations, not null, so null keeps its meaning
  // of a failed load.
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getDuration(), 0);
  EXPECT_TRUE(empty->getAnimations().empty());
}

TEST_F(SceneFileTest, MissingFilesAndIncludeCyclesGiveOneLineAndNull) {
  struct Case {
    const char* name;
    const char* file;
    bool timeline;
    const char* line;
  };
  // The cycle's line reads from the outside in: each file adds the place of its include and then
  // the complaint of the file it included, until cycleA.csb turns up for the second time.
  const Case cases[] = {
      {"missing tree", "nothere.csb", false, "scene: nothere.csb: file not found"},
      {"missing timeline", "nothere.csb", true, "scene: nothere.csb: file not found"},
      {"include cycle", "cycleA.csb", false,
       "scene: cycleA.csb: root/children[0]: include 'cycleB.csb': cycleB.csb: root/children[0]: "
       "include 'cycleA.csb': cycleA.csb: includes itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->trace().clear();
    if (c.timeline) {
      EXPECT_EQ(SceneFile::loadTimeline(c.file), nullptr);
    } else {
      EXPECT_EQ(SceneFile::loadNode(c.file), nullptr);
    }
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0], c.line);
  }
}

// Draws the line between two outcomes. A child whose include fails is dropped with one log line
// and its siblings are kept, while a fault in the file's own text refuses the whole file.
TEST_F(SceneFileTest, APartWhoseIncludeCannotBeLoadedIsLeftOutAndTheRestIsBuilt) {
  const std::string folder = host->writableFolder();
  Stage::get().files().addSearchPath(folder);
  const std::string rig = R"({"format": "gv-scene 1", "root": {"children": [{"name": "arm"}]}})";
  // Half of a valid text, so the JSON breaks off in the middle and the file cannot be parsed.
  std::ofstream(folder + "cut.csb") << rig.substr(0, rig.size() / 2);
  // The misspelt key is deliberate: the text is valid JSON, but the loader refuses the tree.
  std::ofstream(folder + "typo.csb") << R"({"format": "gv-scene 1", "root": {"postion": [1, 2]}})";
  std::ofstream(folder + "copy.csb")
      << R"({"format": "gv-scene 1", "root": {"include": "gone.csb"}})";
  std::ofstream(folder + "holds.csb")
      << R"({"format": "gv-scene 1", "root": {"children": [{"name": "kept"}, {"include": "gone.csb"}]}})";
  // Puts the given part between two good nodes, so it starts at children[1]. A part made of two
  // nodes joined by a comma fills children[1] and children[2] and moves "play" to children[3].
  auto menu = [](const std::string& part) {
    return R"({"format": "gv-scene 1", "root": {"name": "menu", "children": [{"name": "title"}, )" +
           part + R"(, {"name": "play", "kind": "button"}]}})";
  };
  // Makes 257 includes, one more than a file may hold, so the refusal names index 256. The
  // separator is left out before the first.
  const std::string many = [] {
    std::string children;
    for (int i = 0; i < 257; ++i)
      children += std::string(i ? ", " : "") + R"({"include": "gone.csb"})";
    return R"({"format": "gv-scene 1", "root": {"children": [)" + children + "]}}";
  }();
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> children;  // of the root, "-" when the file is refused
    std::vector<std::string> lines;
  };
  const std::string leftOut = "scene: menu.csb: root/children[1]: include ";
  // Where the failing include sits makes the difference. copy.csb includes the missing file at its
  // root, so nothing of it is left and the menu drops that child. holds.csb includes it in a
  // child, so its two copies stay with "kept" alone, and the line about it appears once although
  // it is used twice.
  const Case cases[] = {
      {"a missing rig, with the block's own children",
       menu(R"({"name": "girl2", "include": "gone.csb", "children": [{"name": "badge"}]})"),
       {"title", "play"},
       {leftOut + "'gone.csb' left out: gone.csb: file not found"}},
      {"a rig cut in half",
       menu(R"({"include": "cut.csb"})"),
       {"title", "play"},
       {leftOut + "'cut.csb' left out: cut.csb: line 1: unexpected token near end of file"}},
      {"a rig whose tree is refused",
       menu(R"({"include": "typo.csb"})"),
       {"title", "play"},
       {leftOut + "'typo.csb' left out: typo.csb: root: unknown key 'postion'"}},
      {"a near-copy of a missing rig",
       menu(R"({"include": "copy.csb"})"),
       {"title", "play"},
       {leftOut +
        "'copy.csb' left out: copy.csb: root: include 'gone.csb': gone.csb: file not found"}},
      {"a file with a part left out, included twice",
       menu(R"({"name": "a", "include": "holds.csb"}, {"name": "b", "include": "holds.csb"})"),
       {"title", "a", "b", "play"},
       {"scene: holds.csb: root/children[1]: include 'gone.csb' left out: gone.csb: file not "
        "found"}},
      {"a file refused for its own fault says only that",
       menu(R"({"include": "gone.csb"}, {"postion": [0, 0]})"),
       {"-"},
       {"scene: menu.csb: root/children[2]: unknown key 'postion'"}},
      {"includes past the bound, though all are missing",
       many,
       {"-"},
       {"scene: menu.csb: root/children[256]: more than 256 includes in one file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lines about left-out parts are tied to the first tree built from a cached file, so each case
    // needs an empty cache to see its own.
    SceneFile::clearCache();
    host->trace().clear();
    Node* root = SceneFile::loadNodeFromText(c.text, "menu.csb");
    std::vector<std::string> children;
    // A refused file is walked as an empty list and then marked "-", which keeps it apart from a
    // root that loaded without children.
    for (const Node* child : root != nullptr ? root->getChildren() : std::vector<Node*>()) {
      children.push_back(child->getName());
      EXPECT_EQ(child->getChildByName("badge"), nullptr) << "the left-out block's children go too";
      if (child->getName() == "a" || child->getName() == "b") {
        ASSERT_EQ(child->getChildrenCount(), 1u);
        EXPECT_EQ(child->getChildren()[0]->getName(), "kept");
      }
    }
    if (root == nullptr) children.push_back("-");
    EXPECT_EQ(children, c.children);
    EXPECT_EQ(logLines(), c.lines);
  }

  // A cached file says what it left out with its first tree only.
  SceneFile::clearCache();
  host->trace().clear();
  // Neither kept node has a picture, so the list is empty without the call having failed. Together
  // with the two trees and the timeline below it leaves a single line.
  EXPECT_TRUE(SceneFile::pictures("holds.csb").empty());
  ASSERT_NE(SceneFile::loadNode("holds.csb"), nullptr);
  ASSERT_NE(SceneFile::loadNode("holds.csb"), nullptr);
  EXPECT_NE(SceneFile::loadTimeline("holds.csb"), nullptr);
  EXPECT_EQ(logLines().size(), 1u);
}

// Wraps an empty node in the given number of parents: nested(2) is a root holding a node that
// holds another, three levels in all.
std::string nested(int depth) {
  std::string text = R"({"format": "gv-scene 1", "root": )";
  for (int i = 0; i < depth; ++i) text += R"({"children": [)";
  text += "{}";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "}";
}

// Builds the place of the node that many steps down: nestedPlace(2) is
// "root/children[0]/children[0]".
std::string nestedPlace(int depth) {
  std::string place = "root";
  for (int i = 0; i < depth; ++i) place += "/children[0]";
  return place;
}

// Each row holds one fault and the complete line it must give, so rewording a loader message means
// changing its row here.
TEST_F(SceneFileTest, BrokenInputsGiveOneLineNamingThePlace) {
  struct Case {
    const char* name;
    std::string text;
    bool timeline;  // load the timeline instead of the tree
    std::string line;
  };
  const std::string head = R"({"format": "gv-scene 1", )";
  // Closes the object opened by the head: a root of {} gives {"format": "gv-scene 1", "root": {}}.
  auto tree = [&](const std::string& root) { return head + R"("root": )" + root + "}"; };
  // The root is kept valid and empty, so a complaint can come only from the timeline.
  auto timeline = [&](const std::string& body) {
    return head + R"("root": {}, "timeline": )" + body + "}";
  };
  // Several rows put good entries before the bad one, such as three empty nodes before the unknown
  // kind, to show that the index in the message is counted and not fixed at 0. In the nesting row
  // the text is 71 levels deep; the root is level 1, so the node 64 steps below it is the first
  // beyond the limit.
  const Case cases[] = {
      {"empty text", "", false, "broken.csb: line 1: '[' or '{' expected near end of file"},
      {"malformed text", "{\"format\": \"gv-scene 1\",\n \"root\": {\"name\": \"a\",}\n}", false,
       "broken.csb: line 2: string or '}' expected near '}'"},
      {"duplicate key", tree(R"({"name": "a", "name": "b"})"), false,
       "broken.csb: line 1: duplicate object key near '\"name\"'"},
      {"not an object", "[1, 2]", false, "broken.csb: the file must hold one JSON object"},
      {"no format", R"({"root": {}})", false, "broken.csb: no \"format\": \"gv-scene 1\""},
      {"other format", R"({"format": "xml", "root": {}})", false,
       "broken.csb: unsupported format (this engine reads \"gv-scene 1\")"},
      {"unknown top key", head + R"("root": {}, "extra": 1})", false,
       "broken.csb: unknown key 'extra'"},
      {"no root", head + R"("timeline": {}})", false, "broken.csb: no \"root\" node"},
      {"unknown kind", tree(R"({"children": [{}, {}, {}, {"kind": "foo"}]})"), false,
       "broken.csb: root/children[3]: unknown kind 'foo'"},
      {"kind not text", tree(R"({"kind": 3})"), false, "broken.csb: root: unknown kind '?'"},
      {"node not an object", tree(R"({"children": [3]})"), false,
       "broken.csb: root/children[0]: a node must be an object"},
      {"position as text", tree(R"({"children": [{"children": [{}, {"position": "1,2"}]}]})"),
       false, "broken.csb: root/children[0]/children[1]: 'position' must be [x, y]"},
      {"position of one number", tree(R"({"position": [1]})"), false,
       "broken.csb: root: 'position' must be [x, y]"},
      {"scale as text", tree(R"({"scale": "big"})"), false,
       "broken.csb: root: 'scale' must be a number or [x, y]"},
      {"opacity above 255", tree(R"({"opacity": 300})"), false,
       "broken.csb: root: 'opacity' must be a number from 0 to 255"},
      {"visible as number", tree(R"({"visible": 1})"), false,
       "broken.csb: root: 'visible' must be true or false"},
      {"tag not integer", tree(R"({"tag": 1.5})"), false,
       "broken.csb: root: 'tag' must be an integer"},
      {"negative size", tree(R"({"size": [-1, 4]})"), false,
       "broken.csb: root: 'size' must be [width, height], not negative"},
      {"rect of three", tree(R"({"kind": "sprite", "rect": [0, 0, 4]})"), false,
       "broken.csb: root: 'rect' must be [x, y, width, height]"},
      {"texture on a node", tree(R"({"children": [{"kind": "node", "texture": "home.png"}]})"),
       false, "broken.csb: root/children[0]: 'texture' is not a property of a node"},
      {"file on a sprite", tree(R"({"kind": "sprite", "file": "a.plist"})"), false,
       "broken.csb: root: 'file' is not a property of a sprite"},
      {"percentage above 100", tree(R"({"kind": "progress", "percentage": 101})"), false,
       "broken.csb: root: 'percentage' must be a number from 0 to 100"},
      {"misspelt key", tree(R"({"postion": [1, 2]})"), false,
       "broken.csb: root: unknown key 'postion'"},
      {"slash in a name", tree(R"({"name": "a/b"})"), false,
       "broken.csb: root: a name cannot hold '/'"},
      {"children not an array", tree(R"({"children": {}})"), false,
       "broken.csb: root: 'children' must be an array of nodes"},
      {"a root that includes a missing file", tree(R"({"include": "nothere.csb"})"), false,
       "broken.csb: root: include 'nothere.csb': nothere.csb: file not found"},
      {"include with a kind", tree(R"({"include": "rig.csb", "kind": "sprite"})"), false,
       "broken.csb: root: an included node takes the kind of the file's root"},
      {"nesting too deep", nested(70), false,
       "broken.csb: " + nestedPlace(64) + ": nodes nest deeper than 64"},
      {"timeline not an object", timeline("[]"), true, "broken.csb: timeline: must be an object"},
      {"frame rate 0", timeline(R"({"frameRate": 0})"), true,
       "broken.csb: timeline: 'frameRate' must be a number of frames a second, above 0"},
      {"negative duration", timeline(R"({"duration": -1})"), true,
       "broken.csb: timeline: 'duration' must be the last frame index, from 0 to 1000000"},
      {"unknown timeline key", timeline(R"({"fps": 30})"), true,
       "broken.csb: timeline: unknown key 'fps'"},
      {"animation ends before it starts",
       timeline(R"({"animations": [{"name": "a", "from": 9, "to": 3}]})"), true,
       "broken.csb: timeline/animations[0]: 'a' ends (3) before it starts (9)"},
      {"animation after the duration",
       timeline(R"({"duration": 10, "animations": [{"name": "a", "from": 0, "to": 11}]})"), true,
       "broken.csb: timeline/animations[0]: 'a' ends after the last frame 10"},
      {"animation named twice",
       timeline(
           R"({"animations": [{"name": "a", "from": 0, "to": 1}, {"name": "a", "from": 2, "to": 3}]})"),
       true, "broken.csb: timeline/animations[1]: a second animation 'a'"},
      {"animation without its end", timeline(R"({"animations": [{"name": "a", "from": 0}]})"), true,
       "broken.csb: timeline/animations[0]: an animation needs \"name\", \"from\" and \"to\""},
      {"unknown property",
       timeline(R"({"tracks": [{"node": "", "property": "colour", "keys": [[0, 1]]}]})"), true,
       "broken.csb: timeline/tracks[0]: unknown property 'colour'"},
      {"track without a node",
       timeline(R"({"tracks": [{"property": "rotation", "keys": [[0, 1]]}]})"), true,
       "broken.csb: timeline/tracks[0]: 'node' must be a name path (\"\" for the node itself)"},
      {"track without keys",
       timeline(R"({"tracks": [{"node": "a", "property": "rotation", "keys": []}]})"), true,
       "broken.csb: timeline/tracks[0]: 'keys' must be a non-empty array"},
      {"keys out of order",
       timeline(
           R"({"tracks": [{"node": "a", "property": "rotation", "keys": [[0, 1], [12, 2], [10, 3]]}]})"),
       true,
       "broken.csb: timeline/tracks[0]/keys[2]: frame 10 does not come after the key before it"},
      {"key after the duration",
       timeline(
           R"({"duration": 5, "tracks": [{"node": "a", "property": "rotation", "keys": [[6, 1]]}]})"),
       true, "broken.csb: timeline/tracks[0]/keys[0]: frame 6 is after the last frame 5"},
      {"position key of one number",
       timeline(R"({"tracks": [{"node": "a", "property": "position", "keys": [[0, 1]]}]})"), true,
       "broken.csb: timeline/tracks[0]/keys[0]: a position key is [frame, x, y]"},
      {"visible key as number",
       timeline(R"({"tracks": [{"node": "a", "property": "visible", "keys": [[0, 1]]}]})"), true,
       "broken.csb: timeline/tracks[0]/keys[0]: a visible key is [frame, true/false]"},
      {"frame not an integer",
       timeline(R"({"tracks": [{"node": "a", "property": "opacity", "keys": [[0.5, 1]]}]})"), true,
       "broken.csb: timeline/tracks[0]/keys[0]: the first element must be a frame index from 0 to "
       "1000000"},
      {"empty texture",
       timeline(R"({"tracks": [{"node": "a", "property": "texture", "keys": [[0, ""]]}]})"), true,
       "broken.csb: timeline/tracks[0]/keys[0]: a texture key is [frame, \"picture.png\"]"},
      {"unknown interpolation",
       timeline(
           R"({"tracks": [{"node": "a", "property": "opacity", "interpolation": "cubic", "keys": [[0, 1]]}]})"),
       true, "broken.csb: timeline/tracks[0]: 'interpolation' must be \"linear\" or \"step\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->trace().clear();
    // Only the half with the fault is loaded, since the other one would succeed or add nothing to
    // what the row expects.
    if (c.timeline) {
      EXPECT_EQ(SceneFile::loadTimelineFromText(c.text, "broken.csb"), nullptr);
    } else {
      EXPECT_EQ(SceneFile::loadNodeFromText(c.text, "broken.csb"), nullptr);
    }
    const std::vector<std::string> lines = logLines();
    // The list is indexed next, so a wrong count has to end the test here. More than one line is a
    // failure too, even if the right one is among them.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "scene: " + c.line);
  }
}

TEST_F(SceneFileTest, IncludesThatMultiplyAreRefusedWithOneLineNamingTheFile) {
  // Each level includes the one below it `fanOut` times: the top builds fanOut^levels nodes.
  const std::string folder = host->writableFolder();
  Stage::get().files().addSearchPath(folder);
  // Level 0 is a single empty node; level n is a root with the given number of includes of level n
  // - 1. The files stay small while the tree they describe grows by that factor with each level.
  auto writeLevels = [&](const std::string& prefix, int levels, int fanOut) {
    std::ofstream(folder + prefix + "0.csb") << R"({"format": "gv-scene 1", "root": {}})";
    for (int level = 1; level <= levels; ++level) {
      std::string children;
      for (int i = 0; i < fanOut; ++i) {
        children += std::string(i ? ", " : "") + "{\"include\": \"" + prefix +
                    std::to_string(level - 1) + ".csb\"}";
      }
      std::ofstream(folder + prefix + std::to_string(level) + ".csb")
          << R"({"format": "gv-scene 1", "root": {"children": [)" << children << "]}}";
    }
  };
  struct Case {
    const char* name;
    int levels, fanOut;
    bool loads;
    const char* why;  // in the one log line of a refused file
  };
  // With eight includes a file, four levels give 1 + 8 + 64 + 512 + 4096 = 4681 nodes, well below
  // 20000, and a fifth adds 32768 more and goes over. The other two rows test the limit on
  // includes in one file from both sides, 256 and 257.
  const Case cases[] = {
      {"eight times eight, four deep", 4, 8, true, ""},
      {"eight times eight, five deep", 5, 8, false, "builds more than 20000 nodes"},
      {"one file with too many includes", 1, 257, false, "more than 256 includes"},
      {"the most includes one file may hold", 1, 256, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneFile::clearCache();
    host->trace().clear();
    // Levels and fan-out are part of the file names, so a case does not overwrite the files of
    // another. The first case has the prefix "level4x8" and its top file is "level4x84.csb".
    const std::string prefix = "level" + std::to_string(c.levels) + "x" + std::to_string(c.fanOut);
    writeLevels(prefix, c.levels, c.fanOut);
    const std::string top = prefix + std::to_string(c.levels) + ".csb";
    RefPtr<Node> root = SceneFile::loadNode(top);
    EXPECT_EQ(root != nullptr, c.loads);
    const std::vector<std::string> lines = logLines();
    if (c.loads) {
      EXPECT_TRUE(lines.empty()) << lines[0];
      // A file that loads has no line to look at, so the checks below are for refused ones.
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    // The line has to begin with the file that was asked for, not with one of the levels it
    // includes.
    EXPECT_TRUE(lines[0].starts_with("scene: " + top + ": ")) << lines[0];
    EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
  }
}

TEST_F(SceneFileTest, AFileThatIsNoSceneIsLoggedOnceForTreeAndTimeline) {
  const std::string path = host->writableFolder() + "broken.csb";
  // The text stops right after "root":, so the JSON cannot be parsed and neither half can be read,
  // unlike a file where just the timeline is faulty.
  std::ofstream(path) << R"({"format": "gv-scene 1", "root": )";
  EXPECT_EQ(SceneFile::loadNode(path), nullptr);
  EXPECT_EQ(SceneFile::loadTimeline(path), nullptr);
  // The third call repeats the first. One line for three failed loads shows that the failure
  // itself is remembered until the cache is cleared.
  EXPECT_EQ(SceneFile::loadNode(path), nullptr);
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].starts_with("scene: " + path + ": line 1:")) << lines[0];
}

}  // namespace
}  // namespace gv::test
