/*
 * Checks how a node's position, anchor, size, scale and rotation become transforms, world points
 * and bounding boxes, and how a tree of nodes combines opacity, colour, child order and lookups.
 * Geometry tests describe a node as a Pose, build it with posed() and compare results through
 * expectNear(). Tables of cases are walked in a loop, with SCOPED_TRACE naming the row that
 * failed. Tests that need the world hang their nodes under the fixture's layer; the others use
 * nodes with no parent or just each other.
 */
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "gv/event/Touch.h"

namespace gv::test {
namespace {

using NodeGeometry = SceneFixture;

// Float trigonometry leaves small residues, such as a cosine of 90 degrees that is not exactly 0,
// so results are compared within 0.001 rather than for equality.
void expectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

void expectNear(const Rect& actual, const Rect& expected) {
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3f);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3f);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3f);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3f);
}

// Field order matters, as the tables fill a Pose by position: {{100, 100}, {0.5f, 0.5f}, {20, 10},
// 2, 3} is position, anchor, size, scaleX, scaleY. Values left off the end mean no scaling and no
// turn.
struct Pose {
  Vec2 position;
  Vec2 anchor;
  Size size;
  float scaleX = 1;
  float scaleY = 1;
  float rotation = 0;
};

// The node comes back without a parent; tests that need world space add it to the tree themselves.
Node* posed(const Pose& pose) {
  Node* node = Node::create();
  node->setPosition(pose.position);
  node->setAnchorPoint(pose.anchor);
  node->setContentSize(pose.size);
  node->setScale(pose.scaleX, pose.scaleY);
  node->setRotation(pose.rotation);
  return node;
}

TEST_F(NodeGeometry, NodeToParentTransform) {
  struct Case {
    const char* name;
    Pose pose;
    Vec2 nodePoint;
    Vec2 parentPoint;
  };
  // A point has the anchor's offset taken off, is scaled, then turned, then moved by the position.
  // In the scale row the offset is (10, 5), so (0, 0) becomes (-10, -5), then (-20, -15), then
  // (80, 85). In the turn about the anchor, (20, 10) less (10, 10) is (10, 0), which turns to (0,
  // -10) and ends at (50, 40).
  const Case cases[] = {
      {"position only", {{10, 20}, {0, 0}, {100, 50}}, {0, 0}, {10, 20}},
      {"the anchor sits on the position", {{10, 20}, {0.5f, 0.5f}, {100, 50}}, {50, 25}, {10, 20}},
      {"the box's corner is the anchor's offset away",
       {{10, 20}, {0.5f, 0.5f}, {100, 50}},
       {0, 0},
       {-40, -5}},
      {"scale grows the box about the anchor",
       {{100, 100}, {0.5f, 0.5f}, {20, 10}, 2, 3},
       {0, 0},
       {80, 85}},
      {"rotation is clockwise in degrees", {{0, 0}, {0, 0}, {0, 0}, 1, 1, 90}, {10, 0}, {0, -10}},
      {"rotation turns about the anchor",
       {{50, 50}, {0.5f, 0.5f}, {20, 20}, 1, 1, 90},
       {20, 10},
       {50, 40}},
      {"a negative scale mirrors", {{0, 0}, {0, 0}, {10, 10}, -1, 1}, {5, 3}, {-5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = posed(c.pose);
    expectNear(node->getNodeToParentTransform().apply(c.nodePoint), c.parentPoint);
    // The same pair read backwards checks the inverse. A scale of 0 has no inverse, so such a row
    // cannot go in this table.
    expectNear(node->getParentToNodeTransform().apply(c.parentPoint), c.nodePoint);
  }
}

TEST_F(NodeGeometry, WorldConversionsThroughNestedScaledAndRotatedNodes) {
  Node* body = posed({{100, 200}, {0, 0}, {50, 50}, 2, 2});
  Node* arm = posed({{10, 10}, {0, 0}, {10, 10}, 1, 1, 90});
  Node* hand = posed({{5, 0}, {0.5f, 0.5f}, {4, 4}});
  layer->addChild(body);
  body->addChild(arm);
  arm->addChild(hand);

  // hand's anchor (2, 2) is at (5, 0) in arm; turned clockwise that is (0, -5), plus arm's
  // position (10, 5) in body; doubled and moved by body's position: (120, 210).
  expectNear(hand->convertToWorldSpace({2, 2}), {120, 210});
  expectNear(hand->convertToNodeSpace({120, 210}), {2, 2});
  expectNear(hand->convertTouchToNodeSpace(Touch(0, {120, 210})), {2, 2});

  // The round trip covers points other than the anchor, one of them outside hand's 4 x 4 box:
  // conversion does not clip.
  const Vec2 samples[] = {{0, 0}, {4, 4}, {-3, 7.5f}};
  for (Vec2 p : samples) expectNear(hand->convertToNodeSpace(hand->convertToWorldSpace(p)), p);

  // The eye follower's reading: a node's position carried to the world through its parent.
  expectNear(arm->convertToWorldSpace(hand->getPosition()), {120, 210});

  // The layer moved (the banner squeeze scales it): the world follows.
  layer->setScaleY(0.5f);
  // Halving the layer's y scale takes 210 to 105 and leaves x at 120, with no refresh call in
  // between.
  expectNear(hand->convertToWorldSpace({2, 2}), {120, 105});
  expectNear(hand->convertToNodeSpace({120, 105}), {2, 2});
}

TEST_F(NodeGeometry, BoundingBoxInTheParentsSpace) {
  struct Case {
    const char* name;
    Pose pose;
    Rect box;
    bool containsPosition;
  };
  // The anchor's offset is scaled too: at scale 2 it is (40, 20), so the corner is (60, 80). After
  // a quarter turn the box reaches 10 across and 20 up and down from (100, 100), hence (90, 80,
  // 20, 40). Mirrored, it spans x from 60 to 100 with the position on its right edge, so edges
  // count as inside.
  const Case cases[] = {
      {"unscaled: the box less the anchor's offset",
       {{100, 100}, {0.5f, 0.5f}, {40, 20}},
       {80, 90, 40, 20},
       true},
      {"scaled", {{100, 100}, {0.5f, 0.5f}, {40, 20}, 2, 2}, {60, 80, 80, 40}, true},
      {"a quarter turn swaps width and height",
       {{100, 100}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90},
       {90, 80, 20, 40},
       true},
      {"mirrored keeps a positive size",
       {{100, 100}, {0, 0}, {40, 20}, -1, 1},
       {60, 100, 40, 20},
       true},
      {"scaled to 0 contains no point",
       {{100, 100}, {0.5f, 0.5f}, {40, 20}, 0, 0},
       {100, 100, 0, 0},
       false},
      {"scaled to 0 across only contains no point",
       {{100, 100}, {0.5f, 0.5f}, {40, 20}, 0, 1},
       {100, 90, 0, 20},
       false},
      {"no height contains no point", {{100, 100}, {0, 0}, {40, 0}}, {100, 100, 40, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect box = posed(c.pose)->getBoundingBox();
    expectNear(box, c.box);
    EXPECT_EQ(box.containsPoint(c.pose.position), c.containsPosition);
    // A box without width or height does not even contain its own middle, so a node scaled to 0
    // cannot be hit by a point test.
    EXPECT_EQ(box.containsPoint({box.midX(), box.midY()}), c.containsPosition);
  }
}

TEST_F(NodeGeometry, ChildBoxCarriedThroughTheParentsTransform) {
  // What the game's child-rect helper does: the child's box origin goes through the
  // parent's node-to-parent transform, the size stays.
  auto childRect = [](const Node* parent, const Node* child) {
    const Rect box = child->getBoundingBox();
    // Keeping the size fits parents that are neither scaled nor turned, as in each row below. For
    // the centred child the corner is (120 - 20, 65 - 15) = (100, 50), and the parent's position
    // takes it to (300, 350).
    return Rect{parent->getNodeToParentTransform().apply(box.origin), box.size};
  };
  struct Case {
    const char* name;
    Pose parent;
    Pose child;
    Rect expected;
  };
  const Case cases[] = {
      {"parent anchored at its corner",
       {{200, 300}, {0, 0}, {0, 0}},
       {{100, 50}, {0, 0}, {40, 30}},
       {300, 350, 40, 30}},
      {"child anchored at its centre",
       {{200, 300}, {0, 0}, {0, 0}},
       {{120, 65}, {0.5f, 0.5f}, {40, 30}},
       {300, 350, 40, 30}},
      {"parent anchored at its centre",
       {{200, 300}, {0.5f, 0.5f}, {200, 100}},
       {{100, 50}, {0, 0}, {40, 30}},
       {200, 300, 40, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* parent = posed(c.parent);
    Node* child = posed(c.child);
    parent->addChild(child);
    expectNear(childRect(parent, child), c.expected);
  }
}

TEST_F(NodeGeometry, OpacityAndColourMultiplyDownTheTree) {
  struct Case {
    const char* name;
    uint8_t parent, child, grandchild;
    uint8_t displayed;
  };
  // Opacities multiply as fractions of 255: 128 * 128 / 255 is about 64.25, which reads as 64.
  const Case cases[] = {
      {"all opaque", 255, 255, 255, 255},
      {"a half-faded parent halves its subtree", 128, 255, 255, 128},
      {"two halves make a quarter", 128, 128, 255, 64},
      {"a transparent ancestor hides everything", 0, 255, 255, 0},
      {"the node's own opacity counts", 255, 255, 51, 51},
  };
  Node* parent = Node::create();
  Node* child = Node::create();
  Node* grandchild = Node::create();
  layer->addChild(parent);
  parent->addChild(child);
  child->addChild(grandchild);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row sets all three values, so nothing carries over from the row before.
    parent->setOpacity(c.parent);
    child->setOpacity(c.child);
    grandchild->setOpacity(c.grandchild);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), c.displayed);
    // A node's own value stays as set; only the displayed one takes in the ancestors.
    EXPECT_EQ(grandchild->getOpacity(), c.grandchild);
  }
  parent->setColor({255, 128, 0});
  child->setColor({128, 255, 255});
  // Channels multiply separately: red 255 * 128 / 255 = 128, green 128 * 255 / 255 = 128, blue 0.
  EXPECT_EQ(grandchild->getDisplayedColor(), (Color3B{128, 128, 0}));
}

TEST_F(NodeGeometry, ChildrenKeepLocalZOrderThenArrival) {
  auto names = [](const Node* parent) {
    std::vector<std::string> result;
    for (const Node* child : parent->getChildren()) result.push_back(child->getName());
    return result;
  };
  Node* parent = Node::create();
  // a and c share z 1, and b and e share 0, so these ties show whether arrival order is kept.
  const std::pair<const char*, int> arrivals[] = {
      {"a", 1}, {"b", 0}, {"c", 1}, {"d", -1}, {"e", 0}};
  for (const auto& [name, z] : arrivals) parent->addChild(Node::create(), z, name);
  EXPECT_EQ(names(parent), (std::vector<std::string>{"d", "b", "e", "a", "c"}));
  // The new z shows in the very next read: b goes from 0 to 2 and so moves past a and c at 1.
  parent->getChildByName("b")->setLocalZOrder(2);
  EXPECT_EQ(names(parent), (std::vector<std::string>{"d", "e", "a", "c", "b"}));
}

TEST_F(NodeGeometry, LookupByNameTagAndPath) {
  // The rig shape of the game's characters: girl1/full/lower/upper/face.
  Node* girl = Node::create();
  layer->addChild(girl, 0, "girl1");
  Node* node = girl;
  for (const char* part : {"full", "lower", "upper", "face"}) {
    Node* next = Node::create();
    node->addChild(next, 0, part);
    node = next;
  }
  Node* face = node;
  Node* tagged = Node::create();
  // An int as the third argument is a tag, where a string is a name.
  face->addChild(tagged, 0, 7);

  struct Case {
    const char* name;
    const char* path;
    Node* expected;
  };
  // A path starts at a child of the node asked, and a missing step gives null rather than the
  // nearest match. Empty steps are skipped here, while NodePath::parse refuses them.
  const Case cases[] = {
      {"a full path", "girl1/full/lower/upper/face", face},
      {"a single name", "girl1", girl},
      {"a missing part", "girl1/full/arm/upper", nullptr},
      {"a missing last part", "girl1/full/lower/upper/face/eyes", nullptr},
      {"doubled slashes are skipped", "girl1//full/lower/upper/face", face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(layer->getChildByPath(c.path), c.expected);
  }
  EXPECT_EQ(layer->getChildByName("girl1"), girl);
  EXPECT_EQ(layer->getChildByName("full"), nullptr) << "names are looked up one level deep";
  EXPECT_EQ(face->getChildByTag(7), tagged);
  EXPECT_EQ(tagged->getTag(), 7);
  EXPECT_EQ(face->getChildByTag(8), nullptr);
}

}  // namespace
}  // namespace gv::test
