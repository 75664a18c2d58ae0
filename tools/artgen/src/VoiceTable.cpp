/*
 * Parses the voice table into speakers and spoken lines, gathering every fault found along the
 * way. The first field of a line decides which of two parsers reads it, and a record is stored
 * only when its parser returns no message and its name is new among its kind. Speaker references
 * are checked after the last line is read. A voice line with an undefined speaker stays in the
 * table beside its error, so callers must see that errors is empty before dereferencing what
 * speaker() returns.
 */
#include "VoiceTable.h"

#include <set>

namespace gv::artgen {
namespace {

// Splits "key=value"; false when the field is no option (the words have begun).
bool splitOption(const std::string& field, std::string& key, std::string& value) {
  // The first '=' splits, so "a=b=c" gives key "a" and value "b=c". A field starting with '=' has
  // no key and counts as a word.
  const std::size_t at = field.find('=');
  if (at == std::string::npos || at == 0) return false;
  key = field.substr(0, at);
  value = field.substr(at + 1);
  return true;
}

// Both bounds are allowed. They hold for one factor: SoundRenderer::speak() multiplies the
// speaker's by the line's, so 2 and 2 give 4.
std::string parseTempo(const std::string& value, double& tempo) {
  if (!ManifestReader::parseDouble(value, tempo) || tempo < VoiceTable::kMinTempo ||
      tempo > VoiceTable::kMaxTempo) {
    return "tempo '" + value + "' must be a factor from 0.5 to 2";
  }
  return {};
}

std::string parseSpeaker(const ManifestLine& line, Speaker& speaker) {
  if (line.fields.size() < 3) return "expected 'speaker NAME VOICE [options]'";
  speaker.name = line.fields[1];
  speaker.voice = line.fields[2];
  speaker.line = line.number;
  if (!speaker.voice.starts_with("voice_")) {
    return "voice '" + speaker.voice + "' is not a festival voice (voice_...)";
  }
  for (char c : speaker.voice) {
    // The voice is put into a festival expression: nothing that could end it.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return "voice '" + speaker.voice + "' may hold only a-z, 0-9 and '_'";
  }
  for (std::size_t i = 3; i < line.fields.size(); ++i) {
    std::string key, value;
    if (!splitOption(line.fields[i], key, value)) {
      return "unexpected '" + line.fields[i] + "' (options are key=value)";
    }
    if (key == "f0") {
      // The default 0, which keeps the voice's own pitch, lies outside the accepted range, so
      // leaving the option out is the way to get it.
      if (!ManifestReader::parseInt(value, speaker.f0) || speaker.f0 < 50 || speaker.f0 > 400)
        return "f0 '" + value + "' must be Hz from 50 to 400";
    } else if (key == "pitch") {
      // The sign is taken off before parsing and put back after the bound check: "-300" is read as
      // 300, passes, and becomes -300.
      const bool negative = value.starts_with('-');
      const std::string digits = value.substr(negative || value.starts_with('+') ? 1 : 0);
      if (!ManifestReader::parseInt(digits, speaker.pitchCents) || speaker.pitchCents > 1200)
        return "pitch '" + value + "' must be cents from -1200 to 1200";
      if (negative) speaker.pitchCents = -speaker.pitchCents;
    } else if (key == "tempo") {
      if (std::string why = parseTempo(value, speaker.tempo); !why.empty()) return why;
    } else {
      return "unknown speaker option '" + key + "'";
    }
  }
  return {};
}

std::string parseLine(const ManifestLine& line, VoiceLine& voice) {
  voice.line = line.number;
  if (line.fields.size() < 2) return "expected 'name speaker [options] words...', no words";
  voice.name = line.fields[0];
  voice.speaker = line.fields[1];
  if (std::string why = ManifestReader::checkName(voice.name, ".mp3"); !why.empty()) return why;
  std::size_t i = 2;
  std::string key, value;
  // The first field that is no option ends this loop, and i stays there for the words. A later
  // word may therefore contain '=', but a first word such as "a=b" is refused as an unknown
  // option.
  for (; i < line.fields.size() && splitOption(line.fields[i], key, value); ++i) {
    if (key == "tempo") {
      if (std::string why = parseTempo(value, voice.tempo); !why.empty()) return why;
    } else if (key == "shows") {
      if (std::string why = ManifestReader::checkName(value, ".png"); !why.empty()) return why;
      voice.shows = value;
    } else {
      return "unknown line option '" + key + "'";
    }
  }
  for (; i < line.fields.size(); ++i) {
    if (!voice.words.empty()) voice.words += ' ';
    voice.words += line.fields[i];
  }
  if (voice.words.empty()) return "'" + voice.name + "' has no words to say";
  for (char c : voice.words) {
    // Words go to the speech engine as text; control characters and markup have no place.
    const auto u = static_cast<unsigned char>(c);
    // The unsigned copy matters where char is signed: the bytes of a UTF-8 letter would be
    // negative there and fail the control character test.
    if (u < 0x20 || c == '<' || c == '>' || c == '"' || c == '\\' || c == ';') {
      return "the words of '" + voice.name + "' hold a character that is not speech";
    }
  }
  return {};
}

}  // namespace

VoiceTable VoiceTable::parse(std::string_view text) {
  VoiceTable table;
  ManifestReader reader(text, static_cast<std::size_t>(-1));
  ManifestLine line;
  std::set<std::string> speakerNames;
  std::set<std::string> lineNames;
  while (reader.next(line)) {
    std::string why;
    // "speaker" as first field is reserved for definitions. Reading it unchecked relies on next()
    // delivering at least one field.
    if (line.fields[0] == "speaker") {
      Speaker speaker;
      why = parseSpeaker(line, speaker);
      // Speakers and lines have separate name sets, so the two kinds cannot clash with each other.
      if (why.empty() && !speakerNames.insert(speaker.name).second)
        why = "speaker '" + speaker.name + "' is defined twice";
      if (why.empty()) table.speakers.push_back(std::move(speaker));
    } else {
      VoiceLine voice;
      why = parseLine(line, voice);
      if (why.empty() && !lineNames.insert(voice.name).second)
        why = "'" + voice.name + "' is listed twice";
      if (why.empty()) table.lines.push_back(std::move(voice));
    }
    if (!why.empty()) table.errors.push_back({line.number, why});
  }
  // Speakers may be defined below their lines; check once all are known.
  for (const VoiceLine& voice : table.lines) {
    if (table.speaker(voice.speaker) == nullptr) {
      // These errors follow all parsing errors, so the list is not sorted by line number.
      table.errors.push_back({voice.line, "no speaker '" + voice.speaker + "' is defined"});
    }
  }
  return table;
}

VoiceTable VoiceTable::load(const std::filesystem::path& path) {
  std::vector<ManifestError> errors;
  const std::optional<std::string> text = ManifestReader::readFile(path, errors);
  if (!text) {
    VoiceTable table;
    table.errors = std::move(errors);
    return table;
  }
  return parse(*text);
}

// The pointer leads into the speakers vector and is valid only until that vector changes or the
// table goes away; null means no such name.
const Speaker* VoiceTable::speaker(std::string_view name) const {
  for (const Speaker& s : speakers) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const VoiceLine* VoiceTable::voiceLine(std::string_view name) const {
  for (const VoiceLine& l : lines) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

}  // namespace gv::artgen
