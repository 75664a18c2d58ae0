/*
 * Turns the text of a plist particle file into a ParticleConfig and one line naming its problems.
 * The reader walks the dict in pairs of key and value and stores the values it knows, by a special
 * case or through a table of setters. A broken document gives the inert config, while a bad value
 * is only noted and then skipped or clamped. What depends on several keys is worked out once the
 * whole dict is read.
 */
#include "gv/particle/PlistParticleParser.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

#include "gv/base/NumberText.h"

namespace gv {

namespace {

// Values beyond this are typing slips; clamping keeps later float maths finite.
constexpr double kValueLimit = 1e6;
// Keeps the log line short: later problems are only counted.
constexpr size_t kProblemsShown = 4;
constexpr size_t kQuotedLength = 40;
constexpr int kBlendOne = 1;  // the "one" factor editors write as a destination for glow

// A setter function rather than a member pointer, because some fields are nested, such as
// startColor.r.
struct NumberKey {
  const char* name;
  void (*set)(ParticleConfig&, float);
};

// clang-format off
#define GV_NUMBER_KEY(key, field) NumberKey{key, [](ParticleConfig& c, float v) { c.field = v; }}
// clang-format on

// Keys that need more than a copy (maxParticles, emitterType, blend) are handled in
// Reader::applyNumber before this table is consulted.
const NumberKey kNumberKeys[] = {
    GV_NUMBER_KEY("duration", duration),
    GV_NUMBER_KEY("angle", angle),
    GV_NUMBER_KEY("angleVariance", angleVariance),
    GV_NUMBER_KEY("speed", speed),
    GV_NUMBER_KEY("speedVariance", speedVariance),
    GV_NUMBER_KEY("particleLifespan", lifespan),
    GV_NUMBER_KEY("particleLifespanVariance", lifespanVariance),
    GV_NUMBER_KEY("emissionRate", emissionRate),
    GV_NUMBER_KEY("startParticleSize", startSize),
    GV_NUMBER_KEY("startParticleSizeVariance", startSizeVariance),
    GV_NUMBER_KEY("finishParticleSize", endSize),
    GV_NUMBER_KEY("finishParticleSizeVariance", endSizeVariance),
    GV_NUMBER_KEY("startColorRed", startColor.r),
    GV_NUMBER_KEY("startColorGreen", startColor.g),
    GV_NUMBER_KEY("startColorBlue", startColor.b),
    GV_NUMBER_KEY("startColorAlpha", startColor.a),
    GV_NUMBER_KEY("startColorVarianceRed", startColorVariance.r),
    GV_NUMBER_KEY("startColorVarianceGreen", startColorVariance.g),
    GV_NUMBER_KEY("startColorVarianceBlue", startColorVariance.b),
    GV_NUMBER_KEY("startColorVarianceAlpha", startColorVariance.a),
    GV_NUMBER_KEY("finishColorRed", endColor.r),
    GV_NUMBER_KEY("finishColorGreen", endColor.g),
    GV_NUMBER_KEY("finishColorBlue", endColor.b),
    GV_NUMBER_KEY("finishColorAlpha", endColor.a),
    GV_NUMBER_KEY("finishColorVarianceRed", endColorVariance.r),
    GV_NUMBER_KEY("finishColorVarianceGreen", endColorVariance.g),
    GV_NUMBER_KEY("finishColorVarianceBlue", endColorVariance.b),
    GV_NUMBER_KEY("finishColorVarianceAlpha", endColorVariance.a),
    GV_NUMBER_KEY("gravityx", gravity.x),
    GV_NUMBER_KEY("gravityy", gravity.y),
    GV_NUMBER_KEY("sourcePositionVariancex", positionVariance.x),
    GV_NUMBER_KEY("sourcePositionVariancey", positionVariance.y),
    GV_NUMBER_KEY("rotationStart", rotationStart),
    GV_NUMBER_KEY("rotationStartVariance", rotationStartVariance),
    GV_NUMBER_KEY("rotationEnd", rotationEnd),
    GV_NUMBER_KEY("rotationEndVariance", rotationEndVariance),
};

#undef GV_NUMBER_KEY

// Compares whole names, case included; null means the table does not know the key.
const NumberKey* findNumberKey(std::string_view key) {
  for (const NumberKey& slot : kNumberKeys) {
    if (key == slot.name) return &slot;
  }
  return nullptr;
}

// Shortest round-trip text of a number, for problem lines.
std::string numberText(double value) { return shortestText(value); }

// Key names come from the file: keep them short and on one line in the log.
std::string quoted(std::string_view text) {
  std::string out = "'";
  for (char ch : text.substr(0, kQuotedLength)) {
    // The cast matters where char is signed: bytes of UTF-8 text would be negative there and count
    // as control characters.
    out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ? '?' : ch;
  }
  if (text.size() > kQuotedLength) out += "...";
  return out + "'";
}

// The result is a view into the same text and lives no longer than it.
std::string_view trimmed(std::string_view s) {
  const auto isSpace = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Locale-free, whole-text number parsing; NaN and infinities are refused.
std::optional<double> parseNumber(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::optional<double> value = readNumber(text);
  // A NaN must stop here, because every comparison with it is false and it would pass the range
  // checks in applyNumber().
  if (!value || !std::isfinite(*value)) return {};
  return value;
}

// Good for one read(): config_ and the notes are not reset between calls. fileName_ is a view, so
// the name must outlive the reader.
class Reader {
 public:
  explicit Reader(std::string_view fileName) : fileName_(fileName) {}

  ParticleParseResult read(std::string_view text) {
    if (trimmed(text).empty()) return fail("the file is empty");
    tinyxml2::XMLDocument doc;
    // The size is passed because a string_view need not end in a null character.
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
      return fail("not well-formed XML (" + std::string(doc.ErrorName()) + " at line " +
                  std::to_string(doc.ErrorLineNum()) + ")");
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (root == nullptr) return fail("no root element");
    if (std::string_view(root->Name()) != "plist") {
      return fail("root element is " + quoted(root->Name()) + ", not 'plist'");
    }
    const tinyxml2::XMLElement* dict = root->FirstChildElement();
    if (dict == nullptr || std::string_view(dict->Name()) != "dict") {
      return fail("the plist holds no dict");
    }
    readDict(*dict);
    finish();
    return {config_, problemLine()};
  }

 private:
  // Used only before readDict(), so problemCount_ is still 0 and the line gets no "more" ending.
  ParticleParseResult fail(const std::string& reason) {
    problems_ = {reason + "; the effect stays empty"};
    return {ParticleConfig::inert(), problemLine()};
  }

  void note(std::string problem) {
    if (problems_.size() < kProblemsShown) problems_.push_back(std::move(problem));
    // Counts past the four kept, so six problems print four and then "(and 2 more)".
    ++problemCount_;
  }

  std::string problemLine() const {
    if (problems_.empty()) return {};
    std::string line = std::string(fileName_) + ": ";
    for (size_t i = 0; i < problems_.size(); ++i) line += (i ? "; " : "") + problems_[i];
    if (problemCount_ > problems_.size()) {
      line += " (and " + std::to_string(problemCount_ - problems_.size()) + " more)";
    }
    return line;
  }

  void readDict(const tinyxml2::XMLElement& dict) {
    const tinyxml2::XMLElement* element = dict.FirstChildElement();
    // A sound pair moves on by two elements. A damaged one moves on by one, so that reading falls
    // back into step at the next key.
    while (element != nullptr) {
      if (std::string_view(element->Name()) != "key") {
        note("a " + quoted(element->Name()) + " value has no key");
        element = element->NextSiblingElement();
        continue;
      }
      const char* keyText = element->GetText();
      // A key without text becomes an empty name, which matches nothing, and its value is passed
      // over.
      const std::string_view key = keyText ? trimmed(keyText) : std::string_view();
      const tinyxml2::XMLElement* value = element->NextSiblingElement();
      if (value == nullptr || std::string_view(value->Name()) == "key") {
        note("key " + quoted(key) + " has no value");
        // What stood in the value's place is the next pair's key, so it is read again as such:
        // after angle without a value, speed still gets its number. Null ends the loop.
        element = value;
        continue;
      }
      apply(key, *value);
      element = value->NextSiblingElement();
    }
  }

  void apply(std::string_view key, const tinyxml2::XMLElement& value) {
    const std::string_view type = value.Name();
    if (key == "textureFileName") {
      const char* text = value.GetText();
      if (type != "string") {
        note("textureFileName is a " + quoted(type) + ", not a string");
      } else {
        config_.textureFile = text ? std::string(trimmed(text)) : std::string();
      }
      return;
    }
    // Must name each special case of applyNumber(); a key absent both here and from the table
    // never gets there.
    const bool numberKey = key == "maxParticles" || key == "emitterType" ||
                           key == "blendFuncSource" || key == "blendFuncDestination" ||
                           findNumberKey(key) != nullptr;
    if (!numberKey) return;  // editors write many keys this engine has no use for
    // A string is let through as well, since its text may still be a number.
    if (type != "real" && type != "integer" && type != "string") {
      note(quoted(key) + " is a " + quoted(type) + ", not a number");
      return;
    }
    const char* text = value.GetText();
    if (std::optional<double> number = parseNumber(text ? text : "")) {
      applyNumber(key, *number);
    } else {
      note(quoted(key) + " value " + quoted(text ? text : "") + " is not a number");
    }
  }

  void applyNumber(std::string_view key, double value) {
    // Comes before the special cases, so the checks and casts below work on at most a million
    // either way.
    if (std::abs(value) > kValueLimit) {
      note(quoted(key) + " value " + numberText(value) + " is out of range, clamped");
      value = std::clamp(value, -kValueLimit, kValueLimit);
    }
    if (key == "maxParticles") {
      if (value < 0) {
        note("maxParticles is negative, no particles");
        value = 0;
      } else if (value > ParticleConfig::kMaxParticlesLimit) {
        note("maxParticles " + numberText(value) + " is above " +
             std::to_string(ParticleConfig::kMaxParticlesLimit) + ", clamped");
        value = ParticleConfig::kMaxParticlesLimit;
      }
      // Rounds to the nearest whole number, so 99.5 gives 100; the range was settled above, so the
      // cast fits.
      config_.maxParticles = static_cast<int>(std::lround(value));
      return;
    }
    if (key == "emitterType") {
      if (value != 0) note("only gravity emitters are supported; emitterType ignored");
      return;
    }
    if (key == "blendFuncSource") return;  // the destination factor alone tells glow from alpha
    if (key == "blendFuncDestination") {
      // The cast drops the fraction, so 1 and 1.9 both give Additive; 0 and 2 give Alpha.
      config_.blend = static_cast<int>(value) == kBlendOne ? BlendMode::Additive : BlendMode::Alpha;
      return;
    }
    // Set before the value is checked, so a written 0, or a negative rate turned into 0, is kept
    // and finish() does not replace it.
    if (key == "emissionRate") hasEmissionRate_ = true;
    // A finish size equal to kSameAsStart is a marker, not a length, and is exempt. Variances,
    // angles and gravity may be negative.
    const bool mustNotBeNegative =
        key == "particleLifespan" || key == "emissionRate" || key == "startParticleSize" ||
        (key == "finishParticleSize" && value != ParticleConfig::kSameAsStart);
    if (mustNotBeNegative && value < 0) {
      note(quoted(key) + " is negative, using 0");
      value = 0;
    }
    const bool size = key == "startParticleSize" || key == "startParticleSizeVariance" ||
                      key == "finishParticleSize" || key == "finishParticleSizeVariance";
    // Only the upper end is cut here; a negative size variance passes.
    if (size && value > ParticleConfig::kMaxSizeLimit) {
      note(quoted(key) + " " + numberText(value) + " is larger than a screen, clamped to " +
           numberText(ParticleConfig::kMaxSizeLimit));
      value = ParticleConfig::kMaxSizeLimit;
    }
    if (const NumberKey* slot = findNumberKey(key)) slot->set(config_, float(value));
  }

  // Editors leave the rate out and mean "a full set of particles each lifespan".
  void finish() {
    // Waits for the end of the dict because keys come in any order. With 200 particles and a
    // lifespan of 4 the rate is 50; a lifespan of 0 would divide by zero, so the particle count
    // itself is used.
    if (!hasEmissionRate_) {
      config_.emissionRate = config_.lifespan > 0 ? float(config_.maxParticles) / config_.lifespan
                                                  : float(config_.maxParticles);
    }
    // Any negative duration means endless, so -1 and -5 come out alike.
    if (config_.duration < 0) config_.duration = ParticleConfig::kForever;
  }

  std::string_view fileName_;
  ParticleConfig config_;
  std::vector<std::string> problems_;
  // Can exceed problems_.size(), which stops at kProblemsShown.
  size_t problemCount_ = 0;
  bool hasEmissionRate_ = false;
};

}  // namespace

ParticleParseResult PlistParticleParser::parse(std::string_view text, std::string_view fileName) {
  // A new Reader for each call, so no value or note carries over from one file to the next.
  return Reader(fileName).read(text);
}

}  // namespace gv
