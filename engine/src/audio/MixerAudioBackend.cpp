#include "gv/audio/MixerAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "gv/service/Log.h"

namespace gv {

namespace {

constexpr int kMaxChannels = 64;
constexpr int kSampleRate = 44100;
constexpr int kChunkBytes = 1024;

int mixerLevel(float unit) {
  return int(std::lround(std::clamp(unit, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

}  // namespace

void MixerAudioBackend::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
void MixerAudioBackend::MusicDeleter::operator()(_Mix_Music* music) const { Mix_FreeMusic(music); }

MixerAudioBackend::MixerAudioBackend(int channels) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log("audio", "no audio: %s", SDL_GetError());
    return;
  }
  audioStarted_ = true;
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
    log("audio", "cannot open the audio device: %s", Mix_GetError());
    return;
  }
  open_ = true;
  const int allocated = Mix_AllocateChannels(std::clamp(channels, 1, kMaxChannels));
  channelOwner_.assign(size_t(allocated), 0);
}

MixerAudioBackend::~MixerAudioBackend() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Chunks and music must go while the device they were converted for is still open.
    chunks_.clear();
    music_.reset();
    Mix_CloseAudio();
  }
  if (audioStarted_) {
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

Mix_Chunk* MixerAudioBackend::chunkFor(const std::string& path) {
  if (auto it = chunks_.find(path); it != chunks_.end()) return it->second.get();
  ChunkPtr chunk(Mix_LoadWAV(path.c_str()));
  // Remembered even when null, so a bad file is reported once. The mixer's own message
  // does not say which file it was.
  if (!chunk) log("audio", "cannot decode sound %s: %s", path.c_str(), Mix_GetError());
  return chunks_.emplace(path, std::move(chunk)).first->second.get();
}

int MixerAudioBackend::freeChannel() {
  for (size_t channel = 0; channel < channelOwner_.size(); ++channel) {
    if (Mix_Playing(int(channel)) == 0) return int(channel);
  }
  // Every channel busy: grow rather than cut off a sound that is still playing.
  const int count = int(channelOwner_.size());
  if (count >= kMaxChannels) return -1;
  const int grown = Mix_AllocateChannels(std::min(count * 2, kMaxChannels));
  channelOwner_.resize(size_t(grown), 0);
  return grown > count ? count : -1;
}

void MixerAudioBackend::playEffect(unsigned id, const std::string& path, bool loop, float /*pitch*/,
                                   float pan, float gain) {
  // An empty path is a missing file, which the audio engine has already reported.
  if (!open_ || path.empty()) return;
  Mix_Chunk* chunk = chunkFor(path);
  if (chunk == nullptr) return;
  const int channel = freeChannel();
  if (channel < 0) return;
  Mix_Volume(channel, mixerLevel(gain));
  const float side = std::clamp(pan, -1.0f, 1.0f);
  const auto left = Uint8(std::lround(255 * std::min(1.0f, 1 - side)));
  const auto right = Uint8(std::lround(255 * std::min(1.0f, 1 + side)));
  Mix_SetPanning(channel, left, right);
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    log("audio", "cannot play %s: %s", path.c_str(), Mix_GetError());
    return;
  }
  channelOf_.erase(channelOwner_[size_t(channel)]);
  channelOwner_[size_t(channel)] = id;
  channelOf_[id] = channel;
}

void MixerAudioBackend::stopEffect(unsigned id) {
  auto it = channelOf_.find(id);
  if (it == channelOf_.end()) return;
  // The map only ever holds a channel's latest play, so a finished id never stops a newer one.
  Mix_HaltChannel(it->second);
  channelOwner_[size_t(it->second)] = 0;
  channelOf_.erase(it);
}

void MixerAudioBackend::stopAllEffects() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
  channelOf_.clear();
}

void MixerAudioBackend::playMusic(const std::string& path, bool loop) {
  if (!open_) return;
  // A new track replaces the old one, even when the new one turns out to be silent.
  Mix_HaltMusic();
  if (path.empty() || undecodableMusic_.count(path) != 0) {
    music_.reset();
    musicPath_.clear();
    return;
  }
  if (!music_ || musicPath_ != path) {
    music_.reset(Mix_LoadMUS(path.c_str()));
    musicPath_ = music_ ? path : std::string();
    if (!music_) {
      undecodableMusic_.insert(path);
      log("audio", "cannot decode music %s: %s", path.c_str(), Mix_GetError());
      return;
    }
  }
  if (Mix_PlayMusic(music_.get(), loop ? -1 : 1) != 0) {
    log("audio", "cannot play music %s: %s", path.c_str(), Mix_GetError());
    return;
  }
  Mix_VolumeMusic(mixerLevel(musicVolume_));
}

void MixerAudioBackend::setMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // At volume 0 the track keeps running, so turning it back up resumes where it has got to.
  if (open_) Mix_VolumeMusic(mixerLevel(musicVolume_));
}

void MixerAudioBackend::stopMusic() {
  if (!open_) return;
  Mix_HaltMusic();
}

bool MixerAudioBackend::isEffectPlaying(unsigned id) const {
  auto it = channelOf_.find(id);
  return it != channelOf_.end() && Mix_Playing(it->second) != 0;
}

bool MixerAudioBackend::isMusicPlaying() const { return open_ && Mix_PlayingMusic() != 0; }

float MixerAudioBackend::getMusicVolume() const {
  return open_ ? float(Mix_VolumeMusic(-1)) / MIX_MAX_VOLUME : musicVolume_;
}

}  // namespace gv
