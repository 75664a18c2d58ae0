// A backend that makes no sound but remembers what would be playing: which effects (and
// whether they loop), the music and its volume. Tests ask it what a player would hear.
#pragma once

#include <map>
#include <string>

#include "gv/service/AudioEngine.h"

namespace gv {

class RecordingAudioBackend : public AudioBackend {
 public:
  struct Effect {
    std::string path;
    bool loop = false;
  };

  void playEffect(unsigned id, const std::string& path, bool loop, float, float, float) override {
    if (loop) looping_[id] = {path, loop};
    ++effectsPlayed_;
  }
  void stopEffect(unsigned id) override { looping_.erase(id); }
  void stopAllEffects() override { looping_.clear(); }
  void playMusic(const std::string& path, bool) override { music_ = path; }
  void setMusicVolume(float volume) override { volume_ = volume; }
  void stopMusic() override { music_.clear(); }

  // Effects still sounding: the looping ones not stopped yet (one-shots end by themselves).
  const std::map<unsigned, Effect>& loopingEffects() const { return looping_; }
  const std::string& music() const { return music_; }
  float musicVolume() const { return volume_; }
  size_t effectsPlayed() const { return effectsPlayed_; }

 private:
  std::map<unsigned, Effect> looping_;
  std::string music_;
  float volume_ = 1.0f;
  size_t effectsPlayed_ = 0;
};

}  // namespace gv
