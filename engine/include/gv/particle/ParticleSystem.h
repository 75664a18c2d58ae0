// A node that emits and draws particles described by a particle file. Scenes create it,
// move it (a tap sparkle follows the finger), restart it for a burst and stop it.
//
// Particles are born at the node's position and then move freely in the parent's space,
// so a moving emitter leaves a trail instead of dragging its particles along. The
// simulation runs in fixed steps from a schedule, so only while the node is in the running
// scene, and draws one quad per live particle. Its random source is its own: particles
// never disturb the game's random sequence.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gv/base/RefPtr.h"
#include "gv/node/Node.h"
#include "gv/particle/ParticleConfig.h"
#include "gv/texture/Texture.h"

namespace gv {

class ParticleSystem : public Node {
 public:
  static constexpr double kStep = 1.0 / 60;
  // Longer gaps (a paused app) are dropped rather than simulated in one go.
  static constexpr int kMaxStepsPerUpdate = 15;

  // `plistFile` is resolved through the search paths. A missing or malformed file logs one
  // line and gives a system that never emits, so callers need no null checks.
  static ParticleSystem* create(const std::string& plistFile);
  // `fileName` names the effect in log lines and anchors a texture named relative to it.
  static ParticleSystem* createWithConfig(const ParticleConfig& config,
                                          const std::string& fileName = "");

  // Starts emitting from zero elapsed time; particles still alive are dropped.
  void resetSystem();
  // Stops emitting; live particles run out their lives.
  void stopSystem();
  // Emitting now (a finite duration ends by itself).
  bool isActive() const { return active_; }
  size_t getParticleCount() const { return count_; }
  const ParticleConfig& getConfig() const { return config_; }
  const Texture* getTexture() const { return texture_.get(); }

  // Advances the simulation by `dt` seconds; the schedule calls it once a frame.
  void update(double dt);

  bool setUp() override;
  void onEnter() override;
  void draw(DrawList& list, const AffineTransform& nodeToWorld) override;

 protected:
  ParticleSystem(const ParticleConfig& config, std::string fileName);
  template <class T, class... Args>
  friend T* createAutoreleased(Args&&... args);

 private:
  struct Particle {
    Vec2 position;  // parent space
    Vec2 velocity;
    Color4F color;
    Color4F colorDelta;  // per second
    float size = 0;
    float sizeDelta = 0;
    float rotation = 0;
    float rotationDelta = 0;
    float life = 0;  // seconds left
  };

  void step(float seconds);
  void emitOne();
  // Uniform in [-1, 1].
  float spread();

  ParticleConfig config_;
  std::string fileName_;
  RefPtr<Texture> texture_;
  std::vector<Particle> particles_;  // sized once to maxParticles; the first count_ are alive
  size_t count_ = 0;
  bool active_ = false;
  double elapsed_ = 0;
  double emitDebt_ = 0;  // particles owed by the emission rate, fractional
  double stepDebt_ = 0;  // time not yet simulated
  std::minstd_rand random_;
};

}  // namespace gv
