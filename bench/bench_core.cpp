// Speed of the engine core on the paths every screen runs: one frame update of a busy scene,
// a touch move through many listeners, and the eye follower's move-and-read of a deep node.
//
// Goals: a frame update at most 50 us median; a touch move under 5 us; no heap allocation in
// the eye-follower path. Every benchmark reports its heap allocations per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "gv/action/ActionManager.h"
#include "gv/action/Call.h"
#include "gv/action/EaseCubicInOut.h"
#include "gv/action/MoveBy.h"
#include "gv/action/MoveTo.h"
#include "gv/action/RepeatForever.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"
#include "gv/event/EventDispatcher.h"
#include "gv/event/EventListener.h"
#include "gv/host/HeadlessHost.h"
#include "gv/node/Layer.h"
#include "gv/node/Scene.h"
#include "gv/stage/Stage.h"
#include "support/AllocationCounter.h"

namespace {

using namespace gv;
using gv::bench::AllocationWindow;

constexpr double kFrame = 1.0 / 30;

// A running scene with one full-screen layer, as every screen has.
struct World {
  World() {
    host = std::make_unique<HeadlessHost>();
    Scene* scene = Scene::create();
    layer = Layer::create();
    scene->addChild(layer);
    host->runScene(scene);
    host->step();
  }
  std::unique_ptr<HeadlessHost> host;
  Layer* layer = nullptr;
};

// Ten characters of 30 nodes each (rig chains of parts with a few leaves hung on them):
// 300 nodes in all, returned in creation order.
std::vector<Node*> buildCharacters(Node* layer) {
  std::vector<Node*> nodes;
  for (int c = 0; c < 10; ++c) {
    Node* character = Node::create();
    character->setPosition(60.0f * float(c), 300);
    layer->addChild(character, c);
    nodes.push_back(character);
    Node* part = character;
    for (int depth = 0; depth < 5; ++depth) {
      Node* next = Node::create();
      next->setPosition(0, 20);
      part->addChild(next);
      nodes.push_back(next);
      for (int leaf = 0; leaf < 5 && nodes.size() % 30 != 0; ++leaf) {
        Node* item = Node::create();
        item->setPosition(float(leaf) * 4, 0);
        next->addChild(item, leaf - 2);
        nodes.push_back(item);
      }
      part = next;
    }
    while (nodes.size() % 30 != 0) {
      Node* extra = Node::create();
      part->addChild(extra);
      nodes.push_back(extra);
    }
  }
  return nodes;
}

// 200 actions that keep running, on 100 nodes (two each, so shakes and moves overlap):
// 60 back-and-forth moves, 40 eased moves, 60 shakes, 40 sequences of waits and calls.
void runActionMix(const std::vector<Node*>& nodes, int* calls) {
  for (int i = 0; i < 200; ++i) {
    Node* node = nodes[size_t(i * 3) % nodes.size()];
    const Vec2 home = node->getPosition();
    const Vec2 away = home + Vec2(40, 10);
    const float offset = 0.1f * float(i % 7);
    Action* action = nullptr;
    if (i < 60) {
      action = RepeatForever::create(
          Sequence::create({MoveTo::create(0.8 + offset, away), MoveTo::create(0.8, home)}));
    } else if (i < 100) {
      action = RepeatForever::create(
          Sequence::create({EaseCubicInOut::create(MoveTo::create(0.5 + offset, away)),
                            EaseCubicInOut::create(MoveTo::create(0.5, home))}));
    } else if (i < 160) {
      action = RepeatForever::create(
          Sequence::create({MoveBy::create(0.1, {5, 0}), MoveBy::create(0.1, {-5, 0})}));
    } else {
      action = RepeatForever::create(Sequence::create(
          {Wait::create(0.5 + offset), Call::create([calls] { ++*calls; }), Wait::create(0.2),
           Call::create([calls] { ++*calls; }), Wait::create(1.333)}));
    }
    node->runAction(action);
  }
}

void BM_FrameUpdate(benchmark::State& state) {
  World world;
  const std::vector<Node*> nodes = buildCharacters(world.layer);
  int calls = 0;
  runActionMix(nodes, &calls);
  Stage& stage = Stage::get();
  stage.tick(kFrame);  // every action started
  if (nodes.size() != 300 || stage.actions().targetCount() != 100) {
    state.SkipWithError("the scene is not the one described");
    return;
  }
  AllocationWindow window(state);
  for (auto _ : state) stage.tick(kFrame);
  window.report();
  benchmark::DoNotOptimize(calls);
  state.counters["nodes"] = double(nodes.size());
  state.counters["actions"] = 200;
}
BENCHMARK(BM_FrameUpdate);

// The finger moves while `claimants` of 30 listeners hold the touch. 30: every listener
// claims (the worst case); 3: the scene layer and two buttons claim, the others decline.
void BM_TouchMove(benchmark::State& state) {
  World world;
  buildCharacters(world.layer);
  const auto claimants = int(state.range(0));
  EventDispatcher& events = Stage::get().events();
  float seen = 0;
  for (int i = 0; i < 30; ++i) {
    Node* owner = Node::create();
    world.layer->addChild(owner, i);
    auto* listener = TouchListener::create();
    const bool claims = i < claimants;
    listener->onBegan = [claims](Touch*) { return claims; };
    listener->onMoved = [&seen](Touch* touch) { seen += touch->getLocation().x; };
    events.addListener(listener, owner);
  }
  world.host->touchDown({100, 100});
  float x = 100;
  AllocationWindow window(state);
  for (auto _ : state) {
    x = x > 600 ? 100 : x + 1;
    world.host->touchMove({x, 200});
  }
  window.report();
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_TouchMove)->Arg(30)->Arg(3);

// The begin of a touch through the same 30 listeners in the 300-node scene: the one event
// that sorts the listeners by drawing order.
void BM_TouchBegan(benchmark::State& state) {
  World world;
  buildCharacters(world.layer);
  EventDispatcher& events = Stage::get().events();
  for (int i = 0; i < 30; ++i) {
    Node* owner = Node::create();
    world.layer->addChild(owner, i);
    auto* listener = TouchListener::create();
    listener->onBegan = [](Touch*) { return true; };
    events.addListener(listener, owner);
  }
  AllocationWindow window(state);
  for (auto _ : state) {
    world.host->touchDown({100, 100});
    world.host->touchUp({100, 100});
  }
  window.report();
}
BENCHMARK(BM_TouchBegan);

// The eye follower on a touch move: place the eyeball, then read its position in the world
// through its parent. The eyeball is 6 levels below the layer (girl/full/lower/upper/face/eyes).
void BM_EyeFollower(benchmark::State& state) {
  World world;
  Node* parent = world.layer;
  for (int level = 0; level < 6; ++level) {
    Node* part = Node::create();
    part->setPosition(10, 20);
    part->setScale(level % 2 ? 0.9f : 1.1f);
    part->setRotation(float(level) * 3);
    part->setContentSize({50, 50});
    part->setAnchorPoint({0.5f, 0.5f});
    parent->addChild(part);
    parent = part;
  }
  Node* eyeBall = Node::create();
  parent->addChild(eyeBall);
  const bool stopFirst = state.range(0) != 0;
  world.host->step();
  float dx = 0;
  AllocationWindow window(state);
  for (auto _ : state) {
    dx = dx > 5 ? -5 : dx + 0.5f;
    if (stopFirst) eyeBall->stopAllActions();
    eyeBall->setPosition(12 + dx, 30);
    const Vec2 seenAt = eyeBall->getParent()->convertToWorldSpace(eyeBall->getPosition());
    benchmark::DoNotOptimize(seenAt);
  }
  window.report();
}
BENCHMARK(BM_EyeFollower)->ArgName("stopAllActions")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
