/*
 * Passes sound requests to a replaceable backend and records them in the stage's trace. Names are
 * resolved to paths only for the backend; the trace keeps the name as given. A silent backend
 * serves until another is set, or when null is passed, so calls need no null check.
 */
#include "gv/service/AudioEngine.h"

#include <cstdio>

#include "gv/host/Trace.h"
#include "gv/service/FileUtils.h"
#include "gv/service/Log.h"
#include "gv/stage/Stage.h"

namespace gv {

AudioEngine::AudioEngine() : backend_(std::make_unique<SilentAudioBackend>()) {}
AudioEngine::~AudioEngine() = default;

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
}

std::string AudioEngine::resolve(const std::string& name) {
  std::string path = Stage::get().files().fullPathForFilename(name);
  // The insert succeeds once per name, so a missing sound is logged a single time however often it
  // is played.
  if (path.empty() && reportedMissing_.insert(name).second) {
    log("audio", "sound file not found: %s", name.c_str());
  }
  return path;
}

unsigned AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan,
                                 float gain) {
  // An id is used up even when the file is not found.
  const unsigned id = nextId_++;
  Stage::get().trace().record("effect", name, loop ? "loop" : "once");
  backend_->playEffect(id, resolve(name), loop, pitch, pan, gain);
  return id;
}

void AudioEngine::stopEffect(unsigned id) {
  Stage::get().trace().record("effect-stop", std::to_string(id));
  backend_->stopEffect(id);
}

void AudioEngine::stopAllEffects() {
  Stage::get().trace().record("effect-stop-all", "");
  backend_->stopAllEffects();
}

void AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
  music_ = name;
  Stage::get().trace().record("music", name, loop ? "loop" : "once");
  backend_->playMusic(resolve(name), loop);
}

void AudioEngine::stopBackgroundMusic() {
  music_.clear();
  Stage::get().trace().record("music-stop", "");
  backend_->stopMusic();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
  // Clamped to 0..1 first, so 1.5 is stored, traced and passed on as 1.
  musicVolume_ = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
  char text[32];
  std::snprintf(text, sizeof text, "%g", double(musicVolume_));
  Stage::get().trace().record("music-volume", "", text);
  backend_->setMusicVolume(musicVolume_);
}

}  // namespace gv
