// Feeds arbitrary bytes to the picture and sound manifest parsers and the voice table's:
// every entry they accept is within the asset build's bounds, and every refusal names a line
// of the text.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "ArtManifest.h"
#include "SoundManifest.h"
#include "VoiceTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using gv::artgen::ArtManifest;
  using gv::artgen::SoundManifest;
  using gv::artgen::VoiceTable;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (const char c : text) lines += c == '\n';

  const ArtManifest art = ArtManifest::parse(text);
  std::set<std::string_view> names;
  for (const auto& picture : art.pictures) {
    if (picture.width < 1 || picture.width > ArtManifest::kMaxSide || picture.height < 1 ||
        picture.height > ArtManifest::kMaxSide) {
      __builtin_trap();
    }
    if (picture.name.empty() || picture.line < 1 || picture.line > lines) __builtin_trap();
    if (!names.insert(picture.name).second) __builtin_trap();  // listed twice is an error
    (void)picture.source();
  }
  for (const auto& error : art.errors) {
    if (error.line < 1 || error.line > lines || error.message.empty()) __builtin_trap();
  }

  const SoundManifest sounds = SoundManifest::parse(text);
  for (const auto& sound : sounds.sounds) {
    if (!(sound.seconds >= SoundManifest::kMinSeconds &&
          sound.seconds <= SoundManifest::kMaxSeconds))
      __builtin_trap();
    if (sound.name.empty() || sound.line < 1 || sound.line > lines) __builtin_trap();
  }
  for (const auto& error : sounds.errors) {
    if (error.line < 1 || error.line > lines || error.message.empty()) __builtin_trap();
  }

  // Words go to festival as a text file and the voice into a festival expression: nothing
  // accepted may hold a character that could end either.
  const VoiceTable voices = VoiceTable::parse(text);
  for (const auto& line : voices.lines) {
    if (line.name.empty() || line.words.empty() || line.line < 1 || line.line > lines)
      __builtin_trap();
    if (!(line.tempo >= VoiceTable::kMinTempo && line.tempo <= VoiceTable::kMaxTempo))
      __builtin_trap();
    if (line.words.find_first_of("\"\\<>;\n") != std::string::npos) __builtin_trap();
  }
  for (const auto& speaker : voices.speakers) {
    if (speaker.voice.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") !=
        std::string::npos)
      __builtin_trap();
  }
  for (const auto& error : voices.errors) {
    if (error.line < 1 || error.line > lines || error.message.empty()) __builtin_trap();
  }
  return 0;
}
