/*
 * Simulates and draws a particle effect described by a ParticleConfig. While the node is entered,
 * a schedule feeds frame times to update, which cuts them into fixed steps; each step first emits
 * new particles, then ages and moves the live ones. The particles sit in a pool sized once in
 * setUp, with the live ones packed into the first count_ slots, and draw turns those into quads.
 * An unreadable file still gives a system, with an inert configuration.
 */
#include "gv/particle/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gv/particle/PlistParticleParser.h"
#include "gv/render/DrawList.h"
#include "particle/ParticleFiles.h"

namespace gv {

namespace {

// Every system starts from the same seed: an effect looks the same on every run.
constexpr std::minstd_rand::result_type kSeed = 20170;
// Without a texture a particle is a dot, not a square as wide as its nominal size.
constexpr float kPlainQuadSide = 6;
const std::string kScheduleKey = "particles";

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// NaN-safe: a colour the maths broke shows as nothing rather than as undefined bytes.
uint8_t toByte(float unit) {
  // Comparisons with NaN are false, so the negated test catches it here, before the conversion to
  // an integer.
  if (!(unit > 0)) return 0;
  if (unit >= 1) return 255;
  return static_cast<uint8_t>(std::lround(unit * 255));
}

Color4F operator-(const Color4F& l, const Color4F& r) {
  return {l.r - r.r, l.g - r.g, l.b - r.b, l.a - r.a};
}
Color4F operator*(const Color4F& c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
Color4F& operator+=(Color4F& l, const Color4F& r) {
  l.r += r.r;
  l.g += r.g;
  l.b += r.b;
  l.a += r.a;
  return l;
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
  std::string text;
  std::string problem;
  if (!particle_files::readText(plistFile, text, problem)) {
    particle_files::logProblem(plistFile + ": " + problem + "; the effect stays empty");
    return createWithConfig(ParticleConfig::inert(), plistFile);
  }
  ParticleParseResult parsed = PlistParticleParser::parse(text, plistFile);
  // A problem does not stop creation: the parser may have noted a bad value and still returned a
  // usable configuration.
  if (!parsed.problem.empty()) particle_files::logProblem(parsed.problem);
  return createWithConfig(parsed.config, plistFile);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config,
                                                 const std::string& fileName) {
  return createAutoreleased<ParticleSystem>(config, fileName);
}

ParticleSystem::ParticleSystem(const ParticleConfig& config, std::string fileName)
    : config_(config), fileName_(std::move(fileName)), random_(kSeed) {}

bool ParticleSystem::setUp() {
  if (!Node::setUp()) return false;
  // Clamped before the resize, since a negative count converted to size_t would ask for an
  // enormous pool.
  config_.maxParticles = std::clamp(config_.maxParticles, 0, ParticleConfig::kMaxParticlesLimit);
  particles_.resize(size_t(config_.maxParticles));
  if (!config_.textureFile.empty()) {
    texture_ = particle_files::loadTexture(config_.textureFile, fileName_);
  }
  active_ = !config_.isInert();
  return true;
}

void ParticleSystem::onEnter() {
  Node::onEnter();
  // Armed on every entry: a clean-up on leaving removes the schedule with the others.
  schedule(kScheduleKey, [this](double dt) { update(dt); });
}

// Dropping the live particles takes no more than count_ = 0. The random generator is not reseeded,
// so a restarted effect continues its sequence.
void ParticleSystem::resetSystem() {
  active_ = !config_.isInert();
  elapsed_ = 0;
  emitDebt_ = 0;
  count_ = 0;
}

// Ends emission; particles already alive go on moving until their life runs out.
void ParticleSystem::stopSystem() {
  active_ = false;
  emitDebt_ = 0;
}

void ParticleSystem::update(double dt) {
  // Refuses NaN along with zero and negative times.
  if (!(dt > 0)) return;
  // After a long pause at most kMaxStepsPerUpdate steps are caught up; the rest of the time is
  // dropped.
  stepDebt_ = std::min(stepDebt_ + dt, kStep * kMaxStepsPerUpdate);
  // The tolerance keeps a frame of exactly one step from being split by rounding.
  while (stepDebt_ >= kStep * 0.999) {
    step(float(kStep));
    // A step taken slightly early, under the tolerance, would otherwise leave a small negative
    // debt.
    stepDebt_ = std::max(0.0, stepDebt_ - kStep);
  }
}

void ParticleSystem::step(float seconds) {
  if (active_) {
    elapsed_ += seconds;
    // Fractions carry over: at 30 particles a second and steps of 1/60 s, each step adds 0.5 and
    // every second step emits one.
    emitDebt_ += double(config_.emissionRate) * seconds;
    while (emitDebt_ >= 1 && count_ < particles_.size()) {
      emitOne();
      emitDebt_ -= 1;
    }
    // A full system does not save up a burst for when slots free.
    emitDebt_ = std::min(emitDebt_, 1.0);
    // A negative duration never ends the emission.
    if (config_.duration >= 0 && elapsed_ >= config_.duration) stopSystem();
  }

  for (size_t i = 0; i < count_;) {
    Particle& p = particles_[i];
    p.life -= seconds;
    if (p.life <= 0) {
      // The last live particle fills the hole and i stays put, so the moved one is aged in this
      // step too. With 5 alive and slot 1 dying, slot 4 moves to slot 1 and 4 remain.
      p = particles_[--count_];
      continue;
    }
    p.velocity += config_.gravity * seconds;
    p.position += p.velocity * seconds;
    p.color += p.colorDelta * seconds;
    p.size = std::max(0.0f, p.size + p.sizeDelta * seconds);
    p.rotation += p.rotationDelta * seconds;
    ++i;
  }
}

// Maps the generator's range onto -1 to 1: its lowest value gives -1, its highest 1.
float ParticleSystem::spread() {
  const auto span = double(std::minstd_rand::max() - std::minstd_rand::min());
  return float(double(random_() - std::minstd_rand::min()) / span * 2 - 1);
}

// Needs a free slot, which step checks first. Each spread() call advances the shared generator, so
// adding or removing one changes the look of the particles that follow.
void ParticleSystem::emitOne() {
  const ParticleConfig& c = config_;
  Particle& p = particles_[count_++];

  p.life = std::max(0.0f, c.lifespan + c.lifespanVariance * spread());
  // A particle with no life gets zero deltas instead of a division by zero; the ageing loop
  // removes it in the same step.
  const float inverseLife = p.life > 0 ? 1 / p.life : 0;

  p.position =
      getPosition() + Vec2(c.positionVariance.x * spread(), c.positionVariance.y * spread());
  const float angle = (c.angle + c.angleVariance * spread()) * std::numbers::pi_v<float> / 180;
  const float speed = c.speed + c.speedVariance * spread();
  p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;

  const auto varied = [this](const Color4F& base, const Color4F& variance) {
    return Color4F{clamp01(base.r + variance.r * spread()), clamp01(base.g + variance.g * spread()),
                   clamp01(base.b + variance.b * spread()),
                   clamp01(base.a + variance.a * spread())};
  };
  p.color = varied(c.startColor, c.startColorVariance);
  // Change per second: from 1 to 0 over a life of 2 s gives -0.5.
  p.colorDelta = (varied(c.endColor, c.endColorVariance) - p.color) * inverseLife;

  p.size = std::max(0.0f, c.startSize + c.startSizeVariance * spread());
  // kSameAsStart takes the start size after its variance, so the delta is zero and the size stays
  // constant.
  const float endSize = c.endSize == ParticleConfig::kSameAsStart
                            ? p.size
                            : std::max(0.0f, c.endSize + c.endSizeVariance * spread());
  p.sizeDelta = (endSize - p.size) * inverseLife;

  p.rotation = c.rotationStart + c.rotationStartVariance * spread();
  const float endRotation = c.rotationEnd + c.rotationEndVariance * spread();
  p.rotationDelta = (endRotation - p.rotation) * inverseLife;
}

void ParticleSystem::draw(DrawList& list, const AffineTransform& nodeToWorld) {
  if (count_ == 0) return;
  // Particles live in the parent's space: undo this node's own transform.
  const AffineTransform parentToWorld = nodeToWorld * getNodeToParentTransform().inverted();
  const float opacity = getDisplayedOpacity() / 255.0f;
  const Texture* texture = texture_.get();
  const Rect source = texture ? Rect({0, 0}, texture->getContentSize()) : Rect();
  // The particle's size is the quad's width and the height follows the picture: a 64x32 texture at
  // size 10 gives a 10x5 quad.
  const float aspect = texture && texture->getPixelsWide() > 0
                           ? float(texture->getPixelsHigh()) / float(texture->getPixelsWide())
                           : 1;
  for (size_t i = 0; i < count_; ++i) {
    const Particle& p = particles_[i];
    const Size quad =
        texture ? Size(p.size, p.size * aspect)
                : Size(std::min(p.size, kPlainQuadSide), std::min(p.size, kPlainQuadSide));
    // Centred on the particle, turned clockwise by its rotation.
    const float radians = p.rotation * std::numbers::pi_v<float> / 180;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    AffineTransform local{cosine, -sine, sine, cosine, 0, 0};
    // The quad spans from its corner at (0, 0), so its turned centre is subtracted to land on the
    // position. For a 10x4 quad turned by 90 degrees, tx is x - 2 and ty is y + 5.
    local.tx = p.position.x - (cosine * quad.width + sine * quad.height) / 2;
    local.ty = p.position.y - (-sine * quad.width + cosine * quad.height) / 2;
    // Alpha is clamped before the opacity is applied: 1.2 at half opacity gives 0.5, not 0.6.
    const Color4B color{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                        toByte(clamp01(p.color.a) * opacity)};
    list.addQuad(texture, source, quad, parentToWorld * local, color, getGlobalZOrder(),
                 config_.blend);
  }
}

}  // namespace gv
