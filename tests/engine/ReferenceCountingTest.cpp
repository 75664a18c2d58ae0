/*
 * Checks who keeps a node alive, and what happens to its actions and scheduled calls when it
 * leaves the scene. The autorelease pool, a parent, a RefPtr and a running action can each hold a
 * reference, and the tests drop them one by one until the node goes. Stepping the host ends a
 * frame, which drops the pool's share.
 */
#include "SceneFixture.h"
#include "gv/action/MoveBy.h"
#include "gv/action/RepeatForever.h"
#include "gv/base/AutoreleasePool.h"
#include "gv/base/RefPtr.h"

namespace gv::test {
namespace {

// A node that tells when it is destroyed.
class Watched : public Node {
 public:
  static Watched* create(bool* destroyed) { return createAutoreleased<Watched>(destroyed); }
  explicit Watched(bool* destroyed) : destroyed_(destroyed) {}
  ~Watched() override { *destroyed_ = true; }

 private:
  // Points at a local of the test, which must outlive the node, so each test sees its node
  // destroyed before it returns.
  bool* destroyed_;
};

class ReferenceCounting : public SceneFixture {
 protected:
  // A node that moves every frame and counts its scheduled ticks, so a test sees both stop.
  Node* busy(Node* parent, int* ticks) {
    Node* node = Node::create();
    parent->addChild(node);
    node->runAction(RepeatForever::create(MoveBy::create(1, {30, 0})));
    // Node and child share the caller's counter, so with two busy nodes one frame adds 2.
    node->schedule("tick", [ticks](double) { ++*ticks; });
    return node;
  }
};

TEST_F(ReferenceCounting, FactoryObjectsLiveUntilTheEndOfTheFrame) {
  bool destroyed = false;
  Watched* node = Watched::create(&destroyed);
  EXPECT_EQ(node->getReferenceCount(), 1u);
  EXPECT_TRUE(AutoreleasePool::current().contains(node));
  host->step();
  EXPECT_TRUE(destroyed);
}

TEST_F(ReferenceCounting, AParentRetainsItsChild) {
  bool destroyed = false;
  Watched* node = Watched::create(&destroyed);
  layer->addChild(node);
  // One reference is the pool's and one the parent's; the step below drops the pool's.
  EXPECT_EQ(node->getReferenceCount(), 2u);
  host->step();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(node->getReferenceCount(), 1u);
  node->removeFromParent();
  EXPECT_TRUE(destroyed) << "the parent held the last reference";
}

TEST_F(ReferenceCounting, ARetainOutlivesTheParent) {
  bool destroyed = false;
  RefPtr<Watched> kept = Watched::create(&destroyed);
  layer->addChild(kept);
  host->step();
  // The RefPtr and the parent are left, the pool's reference having gone with the step.
  EXPECT_EQ(kept->getReferenceCount(), 2u);
  kept->removeFromParent();
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(kept->getParent(), nullptr);
  kept.reset();
  EXPECT_TRUE(destroyed);
}

TEST_F(ReferenceCounting, RemovalWithCleanUpStopsTheSubtree) {
  int ticks = 0;
  Node* node = busy(layer, &ticks);
  Node* child = busy(node, &ticks);
  // Without this the removal below would destroy the node, and the checks after it would read
  // freed memory.
  RefPtr<Node> keepNode = node;
  host->step(2);
  ASSERT_EQ(ticks, 4);
  node->removeFromParent();
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(node->isScheduled("tick"));
  EXPECT_FALSE(child->isScheduled("tick"));

  // Back in the scene, nothing of the old work comes back.
  const Vec2 where = child->getPosition();
  layer->addChild(node);
  host->step(5);
  EXPECT_EQ(ticks, 4);
  EXPECT_EQ(child->getPosition(), where);
}

TEST_F(ReferenceCounting, RemovalWithoutCleanUpPausesAndResumes) {
  int ticks = 0;
  Node* node = busy(layer, &ticks);
  Node* child = busy(node, &ticks);
  RefPtr<Node> keepNode = node;
  host->step(2);
  node->removeFromParentAndCleanup(false);
  const Vec2 where = child->getPosition();
  host->step(5);
  EXPECT_EQ(ticks, 4) << "out of the scene: paused";
  EXPECT_EQ(child->getPosition(), where);
  EXPECT_EQ(child->getNumberOfRunningActions(), 1u);

  layer->addChild(node);
  host->step(1);
  // Adding the node back resumes both without scheduling anything again: 4 + 2 = 6.
  EXPECT_EQ(ticks, 6);
  EXPECT_GT(child->getPositionX(), where.x);
}

TEST_F(ReferenceCounting, ARunningActionKeepsItsNodeAlive) {
  bool destroyed = false;
  Watched* node = Watched::create(&destroyed);
  layer->addChild(node);
  node->runAction(MoveBy::create(0.1, {10, 0}));
  node->removeFromParentAndCleanup(false);
  host->step();
  EXPECT_FALSE(destroyed) << "the paused action still holds its node";
  // Parent and pool have let go by now, so the node is destroyed within this call and must not be
  // used after it.
  node->stopAllActions();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace gv::test
