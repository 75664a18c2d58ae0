// Feeds arbitrary bytes to the particle-file parser, then runs and draws whatever effect
// it accepted, so a hostile file can neither crash the parser nor poison the simulation.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gv/base/AutoreleasePool.h"
#include "gv/base/RefPtr.h"
#include "gv/particle/ParticleSystem.h"
#include "gv/particle/PlistParticleParser.h"
#include "gv/render/DrawList.h"
#include "gv/service/Log.h"

namespace {
constexpr int kFrames = 30;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gv::setLogEcho(false), true);
  (void)quiet;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  gv::ParticleParseResult parsed = gv::PlistParticleParser::parse(text, "fuzz.plist");
  if (parsed.problem.find('\n') != std::string::npos) __builtin_trap();
  if (parsed.config.maxParticles > gv::ParticleConfig::kMaxParticlesLimit) __builtin_trap();

  parsed.config.textureFile.clear();  // no file system work per input
  {
    gv::RefPtr<gv::ParticleSystem> system = gv::ParticleSystem::createWithConfig(parsed.config);
    system->setPosition(320, 480);
    gv::DrawList list;
    for (int frame = 0; frame < kFrames; ++frame) {
      system->update(1.0 / 30);
      if (frame == kFrames / 2) system->resetSystem();
      if (system->getParticleCount() > size_t(parsed.config.maxParticles)) __builtin_trap();
    }
    system->draw(list, system->getNodeToWorldTransform());
    for (const gv::DrawVertex& vertex : list.vertices()) {
      if (!std::isfinite(vertex.position.x) || !std::isfinite(vertex.position.y)) __builtin_trap();
    }
  }
  gv::AutoreleasePool::current().drain();
  return 0;
}
