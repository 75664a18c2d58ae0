/*
 * Checks the particle system from the outside: how many particles live, where and how they are
 * drawn, and what is logged for bad files. Most tests put a system into the running layer and let
 * the host's frames drive it; a few call update() directly to choose the frame times themselves.
 * Drawing is checked by visiting the system into a draw list and reading the quads back. The
 * global allocation functions are replaced for the whole program, and count while one test holds
 * its window open.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "SceneFixture.h"
#include "gv/base/AutoreleasePool.h"
#include "gv/base/RefPtr.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/render/DrawList.h"
#include "gv/service/FileUtils.h"
#include "gv/stage/Stage.h"

// Counts heap allocations while a test window is open, to hold updates to "no allocation".
namespace {
// Atomic because operator new can be called from any thread. Both variables are
// constant-initialised, so they are ready even for allocations made by static constructors before
// main().
std::atomic<bool> countingAllocations{false};
std::atomic<size_t> allocations{0};
}  // namespace

namespace {
// Shared by the throwing and the nothrow forms, so it reports failure as null. A size of 0 is
// raised to 1 because malloc(0) may return null, which the callers would take for a lack of
// memory.
void* countedAllocation(size_t size) noexcept {
  if (countingAllocations) ++allocations;
  return std::malloc(size ? size : 1);
}
// The throwing forms of new may not return null, so a failed malloc becomes bad_alloc here.
void* countedOrThrow(size_t size) {
  if (void* p = countedAllocation(size)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every plain form is replaced, so each allocation and its release meet the same heap.
void* operator new(size_t size) { return countedOrThrow(size); }
void* operator new[](size_t size) { return countedOrThrow(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return countedAllocation(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return countedAllocation(size);
}
// free() accepts null, so deleting a null pointer stays harmless.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
// The sized forms can ignore the size, since malloc keeps track of its own blocks.
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace gv {
namespace {

// One draw command read back as a quad. The colour is that of the last vertex read, which stands
// for the whole quad when its corners share one colour.
struct DrawnQuad {
  Rect box;  // world-space bounds
  // Where the vertex with texture coordinate (0, 0) ended up in the world. It shows which way a
  // quad was turned, which the box alone cannot tell.
  Vec2 topLeftOfTexture;
  Color4B color;
  const Texture* texture = nullptr;
  BlendMode blend = BlendMode::Alpha;
};

// Visits the system as a frame would and turns each draw command into one quad, so the tests can
// compare the number of quads with the number of particles. The boxes come out in world space
// because the visit starts from the parent's transform.
std::vector<DrawnQuad> drawnQuads(Node& system) {
  DrawList list;
  // A system without a parent gets the identity, so one that was created but not added to a scene
  // can be read too.
  const AffineTransform parentToWorld =
      system.getParent() ? system.getParent()->getNodeToWorldTransform() : AffineTransform();
  system.visit(list, parentToWorld);
  std::vector<DrawnQuad> quads;
  for (const DrawCommand& command : list.commands()) {
    DrawnQuad quad;
    // The limits start inside out, so the first vertex replaces all four. Corners at (2, 3) and
    // (6, 7) give a box at (2, 3) of size 4 by 4.
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (uint32_t i = command.firstVertex; i < command.firstVertex + command.vertexCount; ++i) {
      const DrawVertex& v = list.vertices()[i];
      minX = std::min(minX, v.position.x);
      minY = std::min(minY, v.position.y);
      maxX = std::max(maxX, v.position.x);
      maxY = std::max(maxY, v.position.y);
      if (v.texCoord == Vec2(0, 0)) quad.topLeftOfTexture = v.position;
      quad.color = v.color;
    }
    quad.box = Rect(minX, minY, maxX - minX, maxY - minY);
    quad.texture = command.texture;
    quad.blend = command.blend;
    quads.push_back(quad);
  }
  return quads;
}

Vec2 centre(const Rect& r) { return {r.midX(), r.midY()}; }

// Particles that stand still where they are born, one a step, alive half a second.
ParticleConfig stillSparks() {
  ParticleConfig config;
  // Far above the 60 x 0.5 = 30 particles that live at once, so the limit plays no part unless a
  // test lowers it or lengthens the lives.
  config.maxParticles = 100;
  config.emissionRate = 60;
  config.lifespan = 0.5f;
  config.startSize = 4;
  return config;
}

// All `count` particles appear in the first step: 6000 a second is 100 in a step of 1/60 s, and
// maxParticles cuts that to `count`, which should therefore be at most 100. The lifespan has to be
// longer than the 0.1 s of emission, or particles that die early would be replaced.
ParticleConfig burst(int count, float lifespan) {
  ParticleConfig config = stillSparks();
  config.maxParticles = count;
  config.emissionRate = 6000;
  config.duration = 0.1f;
  config.lifespan = lifespan;
  return config;
}

class ParticleSystemTest : public test::SceneFixture {
 protected:
  // Adds the system to the running layer, so that host->step() and host->advance() update it.
  ParticleSystem* addSystem(const ParticleConfig& config) {
    ParticleSystem* system = ParticleSystem::createWithConfig(config);
    layer->addChild(system);
    return system;
  }
  std::string writeFile(const std::string& name, const std::string& text) {
    std::string path = host->writableFolder() + "/" + name;
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is handed on. Binary mode keeps the text byte for byte.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  size_t particleLogLines() { return host->trace().count("log", "particle"); }
};

TEST_F(ParticleSystemTest, EmitsSteadilyWhileActiveAndDrainsAfterStop) {
  ParticleSystem* system = addSystem(stillSparks());
  EXPECT_TRUE(system->isActive());
  host->advance(0.2);
  // 60 a second for 0.2 s makes 12. The tolerance of one allows for a birth or death that falls
  // right on a step's edge.
  EXPECT_NEAR(double(system->getParticleCount()), 12, 1);
  host->advance(1);  // a rate of 60 with half-second lives settles at 30
  EXPECT_NEAR(double(system->getParticleCount()), 30, 1);

  system->stopSystem();
  EXPECT_FALSE(system->isActive());
  EXPECT_NEAR(double(system->getParticleCount()), 30, 1);  // live particles stay
  // The 30 particles have ages spread evenly over half a second. After 0.2 s the oldest 12 have
  // died and 18 are left; 0.4 s later even the youngest is past its 0.5 s.
  host->advance(0.2);
  EXPECT_NEAR(double(system->getParticleCount()), 18, 1);
  host->advance(0.4);
  EXPECT_EQ(system->getParticleCount(), 0u);
  host->advance(1);
  EXPECT_EQ(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, BurstEmitsOnceAndRestartsOnReset) {
  ParticleSystem* system = addSystem(burst(40, 1));
  host->step();
  EXPECT_EQ(system->getParticleCount(), 40u);
  // Past the 0.1 s of emission but well within the 1 s lives: the system has ended by itself while
  // its particles remain.
  host->advance(0.2);
  EXPECT_FALSE(system->isActive());
  EXPECT_EQ(system->getParticleCount(), 40u);
  host->advance(1);
  EXPECT_EQ(system->getParticleCount(), 0u);

  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  host->step();
  EXPECT_EQ(system->getParticleCount(), 40u);
}

TEST_F(ParticleSystemTest, ResetStartsFromZero) {
  ParticleSystem* system = addSystem(stillSparks());
  host->advance(0.5);
  system->stopSystem();
  system->resetSystem();
  EXPECT_TRUE(system->isActive());
  // The reset drops the live particles at once. Had they been kept, the count 0.2 s later would be
  // near 18 + 12 = 30 and not 12.
  EXPECT_EQ(system->getParticleCount(), 0u);
  host->advance(0.2);
  EXPECT_NEAR(double(system->getParticleCount()), 12, 1);
}

TEST_F(ParticleSystemTest, NeverHoldsMoreThanMaxParticles) {
  ParticleConfig config = stillSparks();
  config.maxParticles = 10;
  // About 33 births are due in each frame and nothing dies within the test's one second, so the
  // limit alone holds the count at 10.
  config.emissionRate = 1000;
  config.lifespan = 5;
  ParticleSystem* system = addSystem(config);
  for (int frame = 0; frame < 30; ++frame) {
    host->step();
    EXPECT_LE(system->getParticleCount(), 10u);
  }
  EXPECT_EQ(system->getParticleCount(), 10u);
}

TEST_F(ParticleSystemTest, RunsOnlyInTheRunningScene) {
  // Held by a RefPtr because the test takes the system out of the layer and goes on reading it.
  RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(stillSparks());
  host->advance(0.5);
  EXPECT_EQ(system->getParticleCount(), 0u);

  layer->addChild(system);
  host->advance(0.2);
  const size_t live = system->getParticleCount();
  EXPECT_GT(live, 0u);

  system->removeFromParent();  // cleans up: the schedule goes with it
  host->advance(1);
  // The count stands still: outside the scene particles neither appear nor age.
  EXPECT_EQ(system->getParticleCount(), live);

  layer->addChild(system);  // entering again arms the update again
  host->advance(1);
  EXPECT_NEAR(double(system->getParticleCount()), 30, 1);
}

TEST_F(ParticleSystemTest, BadFilesLogOneLineAndGiveAnInertSystem) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;  // null: the file does not exist
    const char* reason;
    // Whether the system still runs. A value out of range is corrected and reported, while a file
    // that cannot be read as a particle file gives a system that does nothing.
    bool emits;
  };
  const Case cases[] = {
      {"missing", "missing.plist", nullptr, "not found in the search paths", false},
      {"empty", "empty.plist", "", "the file is empty", false},
      {"malformed", "malformed.plist", "<plist><dict><key>speed</key>", "not well-formed XML",
       false},
      {"wrong root", "root.plist", "<html><body/></html>", "root element is 'html'", false},
      {"clamped but usable", "huge.plist",
       "<plist><dict><key>maxParticles</key><integer>99999</integer>"
       "<key>particleLifespan</key><real>1</real></dict></plist>",
       "clamped", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path =
        c.text ? writeFile(c.file, c.text) : host->writableFolder() + "/" + c.file;
    // Leaves just the lines of the create() call below to be counted.
    host->trace().clear();
    ParticleSystem* system = ParticleSystem::create(path);
    ASSERT_NE(system, nullptr);
    const std::vector<TraceEvent> lines = host->trace().find("log", "particle");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].value.find(path), std::string::npos) << lines[0].value;
    EXPECT_NE(lines[0].value.find(c.reason), std::string::npos) << lines[0].value;

    layer->addChild(system);
    host->advance(0.5);
    EXPECT_EQ(system->isActive(), c.emits);
    EXPECT_EQ(system->getParticleCount() > 0, c.emits);
    // A reset starts an ended system again, but must not wake one that came from an unusable file.
    system->resetSystem();
    EXPECT_EQ(system->isActive(), c.emits);
    EXPECT_TRUE(drawnQuads(*system).size() == system->getParticleCount());
    system->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, ShippedEffectsRunFromTheAssetPack) {
  struct Case {
    const char* file;
    // True for an effect that goes on emitting, false for one that stops by itself and has emptied
    // by the second look, 3.5 s in.
    bool continuous;
  };
  const Case cases[] = {
      {"clickingEffect.plist", true},
      {"starsExplosion.plist", false},
      {"particles/onPodium.plist", false},
  };
  Stage::get().files().addSearchPath("misc");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    host->trace().clear();
    ParticleSystem* system = ParticleSystem::create(c.file);
    // The streamed message is evaluated only when the check fails, and then there is at least one
    // line, so the index 0 is in range.
    EXPECT_EQ(host->trace().count("log"), 0u) << host->trace().find("log")[0].value;
    EXPECT_NE(system->getTexture(), nullptr);
    layer->addChild(system);
    host->advance(0.5);
    EXPECT_GT(system->getParticleCount(), 0u);
    EXPECT_EQ(system->isActive(), c.continuous);
    host->advance(3);
    EXPECT_EQ(system->getParticleCount() > 0, c.continuous);
    system->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, ParticlesStayWhereTheyWereBornInTheParentsSpace) {
  Node* holder = Node::create();
  holder->setPosition(10, 20);
  holder->setScale(2);
  layer->addChild(holder);
  ParticleConfig config = stillSparks();
  config.lifespan = 10;
  config.emissionRate = 30;  // one a frame at 30 frames a second
  ParticleSystem* system = ParticleSystem::createWithConfig(config);
  system->setScale(3);  // the emitter's own scale does not carry its particles
  holder->addChild(system);

  system->setPosition(100, 200);
  host->step();
  // Moving the emitter between two births tells the two rules apart: if particles followed it,
  // both would be drawn at the second place.
  system->setPosition(300, 50);
  host->step();

  const std::vector<DrawnQuad> quads = drawnQuads(*system);
  ASSERT_EQ(quads.size(), 2u);
  std::vector<Vec2> centres{centre(quads[0].box), centre(quads[1].box)};
  // Sorted by x, so the test does not depend on the order of drawing: the particle born at x = 100
  // comes before the one born at 300.
  std::sort(centres.begin(), centres.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; });
  const Vec2 layerOrigin = layer->convertToWorldSpace({0, 0});
  // The holder's offset and scale apply, the emitter's scale of 3 does not: (100, 200) lands at
  // (10 + 2 x 100, 20 + 2 x 200) = (210, 420) from the layer's origin, and (300, 50) at (610,
  // 120).
  EXPECT_NEAR(centres[0].x, layerOrigin.x + 10 + 2 * 100, 0.01);
  EXPECT_NEAR(centres[0].y, layerOrigin.y + 20 + 2 * 200, 0.01);
  EXPECT_NEAR(centres[1].x, layerOrigin.x + 10 + 2 * 300, 0.01);
  EXPECT_NEAR(centres[1].y, layerOrigin.y + 20 + 2 * 50, 0.01);
}

TEST_F(ParticleSystemTest, MotionFollowsAngleSpeedAndGravity) {
  struct Case {
    const char* name;
    float angle;
    float speed;
    Vec2 gravity;
    // Speed alone gives 60 x 0.5 = 30 units. Gravity from rest gives 120 x 0.5² / 2 = 15 units
    // down. The checks allow one unit, as movement in fixed steps only comes close to the formula.
    Vec2 movedInHalfASecond;
  };
  const Case cases[] = {
      {"angle 0 is to the right", 0, 60, {}, {30, 0}},
      {"angle 90 is up", 90, 60, {}, {0, 30}},
      {"angle 180 is to the left", 180, 60, {}, {-30, 0}},
      {"gravity pulls down", 0, 0, {0, -120}, {0, -15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleConfig config = burst(1, 10);
    config.angle = c.angle;
    config.speed = c.speed;
    config.gravity = c.gravity;
    ParticleSystem* system = addSystem(config);
    // Set before the first frame, because the particle keeps the place it is born at.
    system->setPosition(320, 480);
    host->advance(0.5);
    const std::vector<DrawnQuad> quads = drawnQuads(*system);
    ASSERT_EQ(quads.size(), 1u);
    const Vec2 moved = centre(quads[0].box) - layer->convertToWorldSpace({320, 480});
    EXPECT_NEAR(moved.x, c.movedInHalfASecond.x, 1);
    EXPECT_NEAR(moved.y, c.movedInHalfASecond.y, 1);
    system->removeFromParent();
  }
}

TEST_F(ParticleSystemTest, PlainQuadsCarryColourOpacityAndBlend) {
  ParticleConfig config = burst(5, 10);
  config.startColor = {1, 0.5f, 0, 1};
  // Equal start and end colours keep the result independent of the particle's age.
  config.endColor = config.startColor;
  config.startSize = 40;
  config.blend = BlendMode::Additive;
  Node* holder = Node::create();
  holder->setOpacity(128);
  layer->addChild(holder);
  ParticleSystem* system = ParticleSystem::createWithConfig(config);
  holder->addChild(system);
  host->step();

  const std::vector<DrawnQuad> quads = drawnQuads(*system);
  ASSERT_EQ(quads.size(), 5u);
  for (const DrawnQuad& quad : quads) {
    EXPECT_EQ(quad.texture, nullptr);
    EXPECT_EQ(quad.blend, BlendMode::Additive);
    EXPECT_EQ(quad.color.r, 255);
    // Half of 255 is 127.5, rounded up to 128. The holder's opacity reaches the alpha alone; red
    // stays at 255.
    EXPECT_EQ(quad.color.g, 128);
    EXPECT_EQ(quad.color.b, 0);
    EXPECT_NEAR(quad.color.a, 128, 1);
    // Without a picture a particle is a small dot, not a 40-unit square.
    EXPECT_LE(quad.box.size.width, 6.01f);
    EXPECT_GT(quad.box.size.width, 0);
  }
}

TEST_F(ParticleSystemTest, TexturedQuadsKeepTheAspectAndTurnClockwise) {
  // Twice as wide as high, so that a lost aspect or swapped sides would show in the box.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0xffffffff);
  const std::string picture = host->writableFolder() + "/wide.bmp";
  ASSERT_EQ(SDL_SaveBMP(surface, picture.c_str()), 0);
  // The surface can go once it is saved, since the system loads the picture from the file.
  SDL_FreeSurface(surface);

  struct Case {
    const char* name;
    float rotation;
    // The start size of 20 is the picture's longer side: 16 by 8 becomes 20 by 10, and a quarter
    // turn swaps the two.
    Size box;
    bool topLeftAtRight;  // where the picture's top-left corner ends up
  };
  const Case cases[] = {
      {"upright", 0, {20, 10}, false},
      {"a quarter turn clockwise", 90, {10, 20}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParticleConfig config = burst(1, 10);
    config.startSize = 20;
    config.rotationStart = c.rotation;
    // The same rotation at both ends of the life, so the angle does not change with age.
    config.rotationEnd = c.rotation;
    config.textureFile = picture;
    ParticleSystem* system = addSystem(config);
    ASSERT_NE(system->getTexture(), nullptr);
    host->step();
    const std::vector<DrawnQuad> quads = drawnQuads(*system);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, system->getTexture());
    EXPECT_NEAR(quads[0].box.size.width, c.box.width, 0.01);
    EXPECT_NEAR(quads[0].box.size.height, c.box.height, 0.01);
    const Vec2 corner = quads[0].topLeftOfTexture;
    // The corner is at the top in both cases. A quarter turn the other way would bring it to the
    // bottom left, so this check and the next fix the direction.
    EXPECT_NEAR(corner.y, quads[0].box.maxY(), 0.01);
    EXPECT_NEAR(corner.x, c.topLeftAtRight ? quads[0].box.maxX() : quads[0].box.minX(), 0.01);
    system->removeFromParent();
  }
}

// Particles that differ in speed, direction, birthplace and colour, so that any difference in the
// random numbers shows in the quads. The 5 s lives outlast the runs that use it, so there the
// count follows from births and the limit of 100.
ParticleConfig scatter() {
  ParticleConfig config = stillSparks();
  config.lifespan = 5;
  config.speed = 50;
  config.speedVariance = 40;
  config.angleVariance = 180;
  config.positionVariance = {30, 30};
  config.startColorVariance = {0.5f, 0.5f, 0.5f, 0};
  return config;
}

TEST_F(ParticleSystemTest, UsesItsOwnRandomSource) {
  srand(7);
  srand48(7);
  const int expectedRand = rand();
  const long expectedLrand = lrand48();
  // Rewinds both C generators after their next values were noted. If the system drew from either
  // one, the values read after its run would no longer match.
  srand(7);
  srand48(7);

  ParticleSystem* system = addSystem(scatter());
  host->advance(1);

  EXPECT_EQ(rand(), expectedRand);
  EXPECT_EQ(lrand48(), expectedLrand);
  // The variances do spread the particles.
  const std::vector<DrawnQuad> quads = drawnQuads(*system);
  ASSERT_GE(quads.size(), 2u);
  EXPECT_NE(centre(quads[0].box), centre(quads[1].box));
  EXPECT_NE(quads[0].color, quads[1].color);
}

TEST_F(ParticleSystemTest, SimulatesInFixedStepsWhateverTheFrameRate) {
  RefPtr<ParticleSystem> at30 = ParticleSystem::createWithConfig(scatter());
  RefPtr<ParticleSystem> at60 = ParticleSystem::createWithConfig(scatter());
  // Called directly, outside any scene, so the frame times are exactly these. Both runs cover one
  // second, 60 steps of 1/60 s, and one birth a step makes 60 particles.
  for (int frame = 0; frame < 30; ++frame) at30->update(1.0 / 30);
  for (int frame = 0; frame < 60; ++frame) at60->update(1.0 / 60);
  const std::vector<DrawnQuad> a = drawnQuads(*at30);
  const std::vector<DrawnQuad> b = drawnQuads(*at60);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_EQ(a.size(), 60u);
  for (size_t i = 0; i < a.size(); ++i) {
    // Compared without tolerance: both systems must take the same steps with the same random
    // numbers, not just similar ones.
    EXPECT_EQ(a[i].box, b[i].box) << i;
    EXPECT_EQ(a[i].color, b[i].color) << i;
  }

  // A long stall is not caught up in one go, and nonsense frame times do nothing.
  RefPtr<ParticleSystem> stalled = ParticleSystem::createWithConfig(scatter());
  // Ten seconds would be 600 steps, but one call takes at most kMaxStepsPerUpdate. With one birth
  // a step, the particle count tells how many steps ran.
  stalled->update(10);
  EXPECT_EQ(stalled->getParticleCount(), size_t(ParticleSystem::kMaxStepsPerUpdate));
  stalled->update(-1);
  // Every ordered comparison with NaN is false, so a guard written as "time <= 0" would let it
  // through.
  stalled->update(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(stalled->getParticleCount(), size_t(ParticleSystem::kMaxStepsPerUpdate));
}

TEST_F(ParticleSystemTest, UpdatesAllocateNothing) {
  RefPtr<ParticleSystem> system = ParticleSystem::createWithConfig(scatter());
  system->update(0.1);  // the first particles exist before counting starts
  allocations = 0;
  countingAllocations = true;
  ::operator delete(::operator new(16));  // the counter itself sees allocations
  // Proves that the window is open and the counter works before zero is trusted as a result.
  // exchange() also sets it back to 0 for the updates that follow.
  ASSERT_EQ(allocations.exchange(0), 1u);
  // Two seconds ask for 120 births against a limit of 100, so running at the limit is covered too.
  for (int frame = 0; frame < 120; ++frame) system->update(1.0 / 60);
  system->resetSystem();
  system->update(0.5);
  // Closed before the checks, because a failing check builds a message and would allocate.
  countingAllocations = false;
  EXPECT_EQ(allocations.load(), 0u);
  EXPECT_GT(system->getParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, InertSystemStaysQuiet) {
  ParticleSystem* system = addSystem(ParticleConfig::inert());
  EXPECT_FALSE(system->isActive());
  // The reset that restarts a finished burst must leave an inert system as it is.
  system->resetSystem();
  EXPECT_FALSE(system->isActive());
  host->advance(1);
  EXPECT_EQ(system->getParticleCount(), 0u);
  EXPECT_TRUE(drawnQuads(*system).empty());
}

}  // namespace
}  // namespace gv
