// The audio backend that makes sound, through SDL_mixer: effects on mixer channels (an id
// per play, so one can be stopped without touching a later sound on the same channel) and
// one looping music stream. The desktop player installs it; tests run it on SDL's dummy
// audio driver. Open one at a time: it owns the process's mixer while it lives.
//
// A file that cannot be decoded is logged once, naming it, and then played as silence.
// Pitch is not supported by the mixer and is ignored.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "gv/service/AudioEngine.h"

struct Mix_Chunk;
struct _Mix_Music;  // NOLINT(bugprone-reserved-identifier): SDL_mixer names it so

namespace gv {

class MixerAudioBackend : public AudioBackend {
 public:
  explicit MixerAudioBackend(int channels = 16);
  ~MixerAudioBackend() override;
  MixerAudioBackend(const MixerAudioBackend&) = delete;
  MixerAudioBackend& operator=(const MixerAudioBackend&) = delete;

  // False when no audio device could be opened (logged); every call is silent then.
  bool isOpen() const { return open_; }

  void playEffect(unsigned id, const std::string& path, bool loop, float pitch, float pan,
                  float gain) override;
  void stopEffect(unsigned id) override;
  void stopAllEffects() override;
  void playMusic(const std::string& path, bool loop) override;
  void setMusicVolume(float volume) override;
  void stopMusic() override;

  // What a listener would hear now.
  bool isEffectPlaying(unsigned id) const;
  bool isMusicPlaying() const;
  // 0..1, as the mixer holds it.
  float getMusicVolume() const;
  size_t cachedEffectCount() const { return chunks_.size(); }
  int channelCount() const { return int(channelOwner_.size()); }

 private:
  struct ChunkDeleter {
    void operator()(Mix_Chunk* chunk) const;
  };
  struct MusicDeleter {
    void operator()(_Mix_Music* music) const;
  };
  using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
  using MusicPtr = std::unique_ptr<_Mix_Music, MusicDeleter>;

  Mix_Chunk* chunkFor(const std::string& path);
  int freeChannel();

  bool audioStarted_ = false;
  bool open_ = false;
  std::unordered_map<std::string, ChunkPtr> chunks_;  // null where decoding failed
  std::vector<unsigned> channelOwner_;                // the play id each channel last took
  std::unordered_map<unsigned, int> channelOf_;
  MusicPtr music_;
  std::string musicPath_;
  std::set<std::string> undecodableMusic_;
  float musicVolume_ = 1;
};

}  // namespace gv
