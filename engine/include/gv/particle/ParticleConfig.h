// The description of one particle effect: how fast and how long the emitter runs and
// what every particle starts and ends as. Read from a particle file by
// PlistParticleParser; a ParticleSystem simulates it. Angles in degrees, counter-clockwise
// from +x; rotations in degrees, clockwise; lengths in design units; times in seconds.
#pragma once

#include <string>

#include "gv/base/Geometry.h"
#include "gv/render/DrawList.h"

namespace gv {

struct ParticleConfig {
  static constexpr float kForever = -1;      // duration of an emitter that never stops
  static constexpr float kSameAsStart = -1;  // end size of particles that keep their size
  static constexpr int kMaxParticlesLimit = 2000;
  // The diagonal of a 1080 x 1920 screen: a particle beyond it shows nothing more, and each
  // one's picture would cost its size squared.
  static constexpr float kMaxSizeLimit = 2203;

  // A config that never emits: what a missing or unreadable file yields.
  static ParticleConfig inert() {
    ParticleConfig config;
    config.maxParticles = 0;
    config.emissionRate = 0;
    return config;
  }
  bool isInert() const { return maxParticles <= 0 || emissionRate <= 0; }

  float duration = kForever;
  int maxParticles = 50;
  float emissionRate = 50;  // particles a second

  float angle = 90;
  float angleVariance = 0;
  float speed = 0;
  float speedVariance = 0;
  float lifespan = 1;
  float lifespanVariance = 0;

  float startSize = 16;
  float startSizeVariance = 0;
  float endSize = kSameAsStart;
  float endSizeVariance = 0;

  // Channels 0..1; a variance widens each channel by up to that much either way.
  Color4F startColor{1, 1, 1, 1};
  Color4F startColorVariance{0, 0, 0, 0};
  Color4F endColor{1, 1, 1, 0};
  Color4F endColorVariance{0, 0, 0, 0};

  Vec2 gravity;
  Vec2 positionVariance;

  float rotationStart = 0;
  float rotationStartVariance = 0;
  float rotationEnd = 0;
  float rotationEndVariance = 0;

  std::string textureFile;  // empty: particles draw as small plain quads
  BlendMode blend = BlendMode::Alpha;
};

}  // namespace gv
