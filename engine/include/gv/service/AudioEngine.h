// The audio player the game talks to: effects (an id per play, loop, pitch, pan, gain) and
// looping background music with a volume. Names resolve through the search paths; a
// missing file is logged once and then played as silence. Every call is traced; the sound
// itself is made by a backend (recording, silent, or the mixer of the desktop player).
#pragma once

#include <memory>
#include <set>
#include <string>

namespace gv {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // `path` is the resolved full path, or empty when the file is missing.
  virtual void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                          float gain) = 0;
  virtual void stopEffect(unsigned id) = 0;
  virtual void stopAllEffects() = 0;
  virtual void playMusic(const std::string& path, bool loop) = 0;
  virtual void setMusicVolume(float volume) = 0;
  virtual void stopMusic() = 0;
};

class AudioEngine {
 public:
  AudioEngine();
  ~AudioEngine();
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.0f,
                      float pan = 0.0f, float gain = 1.0f);
  void stopEffect(unsigned id);
  void stopAllEffects();
  void playBackgroundMusic(const std::string& name, bool loop = true);
  void stopBackgroundMusic();
  void setBackgroundMusicVolume(float volume);
  float getBackgroundMusicVolume() const { return musicVolume_; }
  const std::string& getBackgroundMusic() const { return music_; }

 private:
  std::string resolve(const std::string& name);

  std::unique_ptr<AudioBackend> backend_;
  std::set<std::string> reportedMissing_;
  unsigned nextId_ = 1;
  float musicVolume_ = 1.0f;
  std::string music_;
};

// Plays nothing; the default backend.
class SilentAudioBackend : public AudioBackend {
 public:
  void playEffect(unsigned, const std::string&, bool, float, float, float) override {}
  void stopEffect(unsigned) override {}
  void stopAllEffects() override {}
  void playMusic(const std::string&, bool) override {}
  void setMusicVolume(float) override {}
  void stopMusic() override {}
};

}  // namespace gv
