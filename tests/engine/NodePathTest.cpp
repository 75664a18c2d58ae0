// Node paths as a runner script names nodes: the end of the chain of names below the
// running scene, unnamed nodes skipped, '#N' for tags, shown nodes before hidden ones and
// then the shallowest.
#include <string>

#include "SceneFixture.h"
#include "gv/node/NodePath.h"

namespace gv::test {
namespace {

// Each branch of this tree sets up a question for the matching rules: a tie, a hidden rival, a tag
// or an unnamed step in between. Every test gets a fresh copy, as gtest builds a new fixture
// object for each.
class NodePathTest : public SceneFixture {
 protected:
  // The running scene "world" holds an unnamed layer; below it:
  //   btn0
  //   ani6 / grid / { up, (unnamed, tag 4) / leaf, cell (tag 5) }
  //   popup5 / phone / keys          popup7 / phone / keys
  //   dup (hidden)   dup             twin   box / twin
  //   lid (hidden) / lamp            shelf / box / lamp
  //   ghost (hidden)                 pair / spare (hidden)   pair / spare (hidden)
  void SetUp() override {
    // The base goes first, because the scene and layer it provides are used right below.
    SceneFixture::SetUp();
    scene->setName("world");
    add(layer, "btn0");
    Node* grid = add(add(layer, "ani6"), "grid");
    add(grid, "up");
    Node* item = add(grid, "");
    // With an empty name, the tag is what identifies this node, and chains show it as '#4'. The
    // layer has neither name nor tag, so it shows as '?'.
    item->setTag(4);
    add(item, "leaf");
    add(grid, "cell")->setTag(5);
    add(add(add(layer, "popup5"), "phone"), "keys");
    add(add(add(layer, "popup7"), "phone"), "keys");
    // The hidden dup arrives before the shown one, so simply taking the first match would pick the
    // wrong node.
    add(layer, "dup")->setVisible(false);
    shownDup = add(layer, "dup");
    add(layer, "twin");
    add(add(layer, "box"), "twin");
    Node* lid = add(layer, "lid");
    // Hiding lid hides lamp with it, though lamp's own flag is untouched. This lamp lies one level
    // higher than the one in shelf/box, which sets depth against being shown.
    lid->setVisible(false);
    add(lid, "lamp");
    add(add(add(layer, "shelf"), "box"), "lamp");
    add(layer, "ghost")->setVisible(false);
    // Both spares are hidden and equally deep, so neither visibility nor depth can break the tie.
    add(add(layer, "pair"), "spare")->setVisible(false);
    add(add(layer, "pair"), "spare")->setVisible(false);
  }

  // Returns the new node, so calls nest: the innermost adds to the layer and the outermost makes
  // the deepest node.
  static Node* add(Node* parent, const char* name) {
    Node* node = Node::create();
    node->setName(name);
    parent->addChild(node);
    return node;
  }

  Node* shownDup = nullptr;
};

TEST_F(NodePathTest, PicksOneNodeOrSaysWhyNot) {
  struct Case {
    const char* name;
    const char* path;
    const char* chain;    // of the node picked, or empty
    const char* problem;  // when none is picked
  };
  // Take grid/leaf from its end: leaf fits, the unnamed #4 above it is passed over, and grid fits.
  // For ani6/up the named grid stands in between and ends the match. Being shown counts before
  // depth, and a tie left after both rules picks nothing and lists the chains that matched.
  const Case cases[] = {
      {"a plain name", "btn0", "?/btn0", ""},
      {"a whole chain", "ani6/grid/up", "?/ani6/grid/up", ""},
      {"the end of a chain", "grid/up", "?/ani6/grid/up", ""},
      {"a named node in between is not skipped", "ani6/up", "", "no node matches"},
      {"an unnamed node in between is skipped", "grid/leaf", "?/ani6/grid/#4/leaf", ""},
      {"an unnamed node matched by its tag", "grid/#4/leaf", "?/ani6/grid/#4/leaf", ""},
      {"a tag at the end", "grid/#4", "?/ani6/grid/#4", ""},
      {"a tag alone", "#4", "?/ani6/grid/#4", ""},
      {"a named node by its tag", "grid/#5", "?/ani6/grid/cell", ""},
      {"a tag nobody has", "grid/#6", "", "no node matches"},
      {"the scene's own name is not part of a chain", "world/btn0", "", "no node matches"},
      {"two at the same depth", "phone/keys", "",
       "2 nodes match: ?/popup5/phone/keys, ?/popup7/phone/keys"},
      {"the path that tells them apart", "popup7/phone/keys", "?/popup7/phone/keys", ""},
      {"the shown one of two", "dup", "?/dup", ""},
      {"the shallowest of two", "twin", "?/twin", ""},
      {"a shown node before a shallower hidden one", "lamp", "?/shelf/box/lamp", ""},
      {"hidden through its parent", "lid/lamp", "?/lid/lamp", ""},
      {"a lone hidden node", "ghost", "?/ghost", ""},
      {"two hidden at the same depth", "spare", "", "2 nodes match: ?/pair/spare, ?/pair/spare"},
      {"a name nobody has", "btn9", "", "no node matches"},
      {"a longer chain than there is", "a/b/c/d/e/f/btn0", "", "no node matches"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    const std::optional<NodePath> path = NodePath::parse(c.path, error);
    ASSERT_TRUE(path) << error;
    const NodePath::Pick pick = path->pick(*scene);
    // Checked for rows that do pick a node as well, where the problem must stay empty.
    EXPECT_EQ(pick.problem, c.problem);
    if (*c.chain == '\0') {
      EXPECT_EQ(pick.node, nullptr);
    } else {
      ASSERT_NE(pick.node, nullptr);
      EXPECT_EQ(NodePath::chainOf(*pick.node, *scene), c.chain);
      // matches() has to agree with pick() about the node, given the same root.
      EXPECT_TRUE(path->matches(*pick.node, *scene));
    }
  }
}

TEST_F(NodePathTest, FindsEveryMatchParentsFirstAndNothingOutsideTheRoot) {
  std::string error;
  const std::optional<NodePath> dup = NodePath::parse("dup", error);
  ASSERT_TRUE(dup);
  ASSERT_EQ(dup->findAll(*scene).size(), 2u);
  // findAll() does not filter by visibility: the hidden dup is found too and, having arrived
  // first, takes index 0.
  EXPECT_EQ(dup->findAll(*scene)[1], shownDup);

  const std::optional<NodePath> lamp = NodePath::parse("lamp", error);
  ASSERT_TRUE(lamp);
  EXPECT_EQ(lamp->findAll(*scene).size(), 2u);
  Node* lid = layer->getChildByName("lid");
  // Below the hidden lid only its own lamp is found, and the lid is never its own match.
  ASSERT_EQ(lamp->findAll(*lid).size(), 1u);
  // Chains are relative to the root passed in: from the lid this is plain "lamp", while from the
  // scene it is "?/lid/lamp".
  EXPECT_EQ(NodePath::chainOf(*lamp->findAll(*lid)[0], *lid), "lamp");
  const std::optional<NodePath> self = NodePath::parse("lid", error);
  ASSERT_TRUE(self);
  // The search starts at the root's children, so a root that bears the name itself gives an empty
  // result.
  EXPECT_TRUE(self->findAll(*lid).empty());
  EXPECT_FALSE(self->matches(*lid, *lid));
}

TEST_F(NodePathTest, TheCentreIsTheMiddleOfTheBoundingBoxInTheWorld) {
  struct Case {
    const char* name;
    Vec2 anchor;
    Vec2 position;
    float rotation;
    Vec2 centre;
  };
  // A 40 x 20 box in a parent at (100, 50), scaled by 2 in a layer moved by (5, 0).
  const Case cases[] = {
      {"anchored at its corner", {0, 0}, {10, 10}, 0, {5 + 100 + 2 * 30, 50 + 2 * 20}},
      {"anchored at its middle", {0.5f, 0.5f}, {30, 20}, 0, {5 + 100 + 2 * 30, 50 + 2 * 20}},
      {"turned about its middle", {0.5f, 0.5f}, {30, 20}, 90, {5 + 100 + 2 * 30, 50 + 2 * 20}},
  };
  layer->setPosition(5, 0);
  Node* parent = Node::create();
  parent->setPosition(100, 50);
  parent->setScale(2);
  layer->addChild(parent);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint(c.anchor);
    node->setPosition(c.position);
    node->setRotation(c.rotation);
    parent->addChild(node);
    // In the first row a corner at (10, 10) puts the box's middle at (30, 20). Doubled that is
    // (60, 40), and adding (105, 50) gives (165, 90). The other rows place the middle at (30, 20)
    // directly, and a turn about it leaves it there.
    const Vec2 centre = NodePath::worldCentre(*node);
    EXPECT_NEAR(centre.x, c.centre.x, 1e-3f);
    EXPECT_NEAR(centre.y, c.centre.y, 1e-3f);
    // Taken out again, so that each row has the parent to itself.
    node->removeFromParent();
  }
}

TEST(NodePathParse, BadPathsSayWhy) {
  struct Case {
    const char* path;
    const char* error;
  };
  // An empty name is refused at the start, in the middle and at the end of a path. A tag takes
  // digits only, with no sign and no tail, and 99999999999 is refused as well, being beyond a
  // 32-bit int (2147483647). Messages quote the bad part first and then the whole path.
  const Case cases[] = {
      {"", "an empty node path"},
      {"/a", "an empty name in node path '/a'"},
      {"a//b", "an empty name in node path 'a//b'"},
      {"a/", "an empty name in node path 'a/'"},
      {"#", "a tag must be a whole number of 0 or more: '#' in '#'"},
      {"#x", "a tag must be a whole number of 0 or more: '#x' in '#x'"},
      {"a/#-2", "a tag must be a whole number of 0 or more: '#-2' in 'a/#-2'"},
      {"#+2", "a tag must be a whole number of 0 or more: '#+2' in '#+2'"},
      {"#3b", "a tag must be a whole number of 0 or more: '#3b' in '#3b'"},
      {"#99999999999",
       "a tag must be a whole number of 0 or more: '#99999999999' in '#99999999999'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(NodePath::parse(c.path, error));
    EXPECT_EQ(error, c.error);
  }
  std::string error;
  const std::optional<NodePath> good = NodePath::parse("girl1/full/lower/upper/face", error);
  ASSERT_TRUE(good);
  EXPECT_EQ(good->text(), "girl1/full/lower/upper/face");
}

}  // namespace
}  // namespace gv::test
