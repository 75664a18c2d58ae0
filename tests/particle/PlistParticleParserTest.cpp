/*
 * Pins down how the text of a particle property list becomes a ParticleConfig plus a one-line
 * problem string. The tests hand text and a display name to PlistParticleParser::parse and look at
 * both halves of the result: an empty problem means nothing was out of order, and a non-empty one
 * still comes with a config. Short documents are put together from key and value pairs by a
 * helper, while the last test reads effect files from the assets folder. Defaults and faults are
 * kept in tables whose rows run through one shared loop, so a new edge case is usually one more
 * row.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "gv/particle/PlistParticleParser.h"

namespace gv {
namespace {

// Wraps loose key and value pairs in a complete document, so a case holds just the pairs it is
// about. The body goes in unescaped: a row may break the pairing of keys and values on purpose,
// but a bare ampersand in it would make the whole text malformed.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
         "</dict>\n</plist>\n";
}

// The numbers mostly differ from one another, so a key read into the wrong member shows up as a
// mismatch.
TEST(PlistParticleParser, ReadsEveryFieldOfAnEditorFile) {
  const std::string text = plist(R"(
    <key>configName</key><string>sparkle</string>
    <key>duration</key><real>2.5</real>
    <key>maxParticles</key><integer>120</integer>
    <key>emissionRate</key><real>30</real>
    <key>angle</key><real>45</real>
    <key>angleVariance</key><real>10</real>
    <key>speed</key><real>100</real>
    <key>speedVariance</key><real>20</real>
    <key>particleLifespan</key><real>1.5</real>
    <key>particleLifespanVariance</key><real>0.25</real>
    <key>startParticleSize</key><real>32</real>
    <key>startParticleSizeVariance</key><real>4</real>
    <key>finishParticleSize</key><real>8</real>
    <key>finishParticleSizeVariance</key><real>2</real>
    <key>startColorRed</key><real>0.1</real>
    <key>startColorGreen</key><real>0.2</real>
    <key>startColorBlue</key><real>0.3</real>
    <key>startColorAlpha</key><real>0.4</real>
    <key>startColorVarianceRed</key><real>0.05</real>
    <key>startColorVarianceAlpha</key><real>0.15</real>
    <key>finishColorRed</key><real>0.5</real>
    <key>finishColorGreen</key><real>0.6</real>
    <key>finishColorBlue</key><real>0.7</real>
    <key>finishColorAlpha</key><real>0.8</real>
    <key>finishColorVarianceBlue</key><real>0.25</real>
    <key>gravityx</key><real>-3</real>
    <key>gravityy</key><real>-98.5</real>
    <key>sourcePositionVariancex</key><real>7</real>
    <key>sourcePositionVariancey</key><real>9</real>
    <key>rotationStart</key><real>15</real>
    <key>rotationStartVariance</key><real>5</real>
    <key>rotationEnd</key><real>270</real>
    <key>rotationEndVariance</key><real>30</real>
    <key>textureFileName</key><string> particles/spark.png </string>
    <key>blendFuncSource</key><integer>770</integer>
    <key>blendFuncDestination</key><integer>1</integer>
    <key>radialAcceleration</key><real>12</real>
    <key>someFutureFlag</key><true/>
  )");
  const ParticleParseResult result = PlistParticleParser::parse(text, "sparkle.plist");
  // Stays empty although the text holds radialAcceleration and someFutureFlag, which no check
  // below reads. Keys the parser has no use for must not count as problems, or one extra key would
  // turn a good file into a reported one.
  EXPECT_EQ(result.problem, "");
  const ParticleConfig& c = result.config;
  EXPECT_FALSE(c.isInert());
  EXPECT_FLOAT_EQ(c.duration, 2.5f);
  EXPECT_EQ(c.maxParticles, 120);
  EXPECT_FLOAT_EQ(c.emissionRate, 30);
  EXPECT_FLOAT_EQ(c.angle, 45);
  EXPECT_FLOAT_EQ(c.angleVariance, 10);
  EXPECT_FLOAT_EQ(c.speed, 100);
  EXPECT_FLOAT_EQ(c.speedVariance, 20);
  EXPECT_FLOAT_EQ(c.lifespan, 1.5f);
  EXPECT_FLOAT_EQ(c.lifespanVariance, 0.25f);
  EXPECT_FLOAT_EQ(c.startSize, 32);
  EXPECT_FLOAT_EQ(c.startSizeVariance, 4);
  EXPECT_FLOAT_EQ(c.endSize, 8);
  EXPECT_FLOAT_EQ(c.endSizeVariance, 2);
  EXPECT_EQ(c.startColor, (Color4F{0.1f, 0.2f, 0.3f, 0.4f}));
  // The text gives just the red and alpha variances, so green and blue have to come out as 0 and
  // not as a copy of a given channel. The end color's variance below is the same with blue alone.
  EXPECT_EQ(c.startColorVariance, (Color4F{0.05f, 0, 0, 0.15f}));
  EXPECT_EQ(c.endColor, (Color4F{0.5f, 0.6f, 0.7f, 0.8f}));
  EXPECT_EQ(c.endColorVariance, (Color4F{0, 0, 0.25f, 0}));
  EXPECT_EQ(c.gravity, Vec2(-3, -98.5f));
  EXPECT_EQ(c.positionVariance, Vec2(7, 9));
  EXPECT_FLOAT_EQ(c.rotationStart, 15);
  EXPECT_FLOAT_EQ(c.rotationStartVariance, 5);
  EXPECT_FLOAT_EQ(c.rotationEnd, 270);
  EXPECT_FLOAT_EQ(c.rotationEndVariance, 30);
  // The text has a blank on both sides of the name. They must be trimmed, since they would
  // otherwise become part of the path.
  EXPECT_EQ(c.textureFile, "particles/spark.png");
  // The source factor 770 is shared with the plain alpha row in the next test; the destination, 1
  // here and 771 there, makes the difference.
  EXPECT_EQ(c.blend, BlendMode::Additive);
}

// Values that are absent or oddly written are filled in without being reported. A missing emission
// rate is maxParticles divided by the lifespan, which replaces a full set within one lifespan: 40
// particles living 0.5 seconds need 80 a second.
TEST(PlistParticleParser, FillsWhatTheFileLeavesOut) {
  struct Case {
    const char* name;
    const char* body;
    float emissionRate;
    // Both an absent duration and one of -7 expect kForever itself. Folding the negative values
    // into one constant is what lets other code test for an endless effect with a plain
    // comparison, as the last test here does.
    float duration;
    BlendMode blend;
  };
  // Rows that give neither maxParticles nor a lifespan expect 50, the rate that follows from the
  // defaults. A lifespan of 0 cannot be divided by, so 40 particles then mean 40 a second. In the
  // last row " 10 " is trimmed to 10 and "+2.0" is read as 2, which gives 10 / 2 = 5.
  const Case cases[] = {
      {"rate derived as a full set per lifespan",
       "<key>maxParticles</key><integer>40</integer><key>particleLifespan</key><real>0.5</real>",
       80, ParticleConfig::kForever, BlendMode::Alpha},
      {"rate given wins over the derived one",
       "<key>maxParticles</key><integer>40</integer><key>emissionRate</key><real>7</real>", 7,
       ParticleConfig::kForever, BlendMode::Alpha},
      {"zero lifespan still emits a set a second",
       "<key>maxParticles</key><integer>40</integer><key>particleLifespan</key><real>0</real>", 40,
       ParticleConfig::kForever, BlendMode::Alpha},
      {"any negative duration means forever", "<key>duration</key><real>-7</real>", 50,
       ParticleConfig::kForever, BlendMode::Alpha},
      {"plain alpha blending",
       "<key>blendFuncSource</key><integer>770</integer>"
       "<key>blendFuncDestination</key><integer>771</integer>",
       50, ParticleConfig::kForever, BlendMode::Alpha},
      {"numbers written as strings and integers as reals",
       "<key>maxParticles</key><string> 10 </string><key>duration</key><integer>3</integer>"
       "<key>particleLifespan</key><real>+2.0</real>",
       5, 3, BlendMode::Alpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParticleParseResult result = PlistParticleParser::parse(plist(c.body), "a.plist");
    EXPECT_EQ(result.problem, "");
    EXPECT_FLOAT_EQ(result.config.emissionRate, c.emissionRate);
    EXPECT_FLOAT_EQ(result.config.duration, c.duration);
    EXPECT_EQ(result.config.blend, c.blend);
    // None of the rows sets finishParticleSize, so the end size must be the marker kSameAsStart.
    // It cannot default to 0, because 0 is a real end size that a file may ask for.
    EXPECT_FLOAT_EQ(result.config.endSize, ParticleConfig::kSameAsStart);
  }
}

// Text without a readable dict gives an inert config. A fault in a single pair is reported and
// that value replaced by a default or a limit, while its neighbours are still read.
TEST(PlistParticleParser, BrokenInputGivesOneLineAndAFallback) {
  using Check = bool (*)(const ParticleConfig&);
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // part of the problem line
    // True for documents that cannot be read and for a negative maxParticles or emissionRate,
    // which leave nothing to emit. A negative lifespan is not among them: it becomes 0, and the
    // rate is then a full set a second.
    bool inert;
    // Null where the problem text and the inert flag say enough. This is a plain function pointer,
    // so the lambdas in the table cannot capture anything.
    Check check;
  };
  // Pairing recovers at the next key: with two keys in a row speed keeps its default 0 and the 30
  // goes to angle, and a last key without a value leaves angle at its default 90. The words nan
  // and -inf are refused although the C number functions accept them. 1e300 exceeds a float's
  // maximum of about 3.4e38 and is brought to the limit 1e6, not dropped to 0. Cut-off XML is
  // inert even though a whole speed pair stands before the break.
  const Case cases[] = {
      {"empty", "", "empty", true, nullptr},
      {"only white space", " \n\t ", "empty", true, nullptr},
      {"not XML", "{\"maxParticles\": 10}", "not well-formed XML", true, nullptr},
      {"XML without elements", "<?xml version=\"1.0\"?><!-- nothing -->", "no root element", true,
       nullptr},
      {"cut-off XML", "<plist><dict><key>speed</key><real>3</real>", "not well-formed XML", true,
       nullptr},
      {"wrong root", "<dict><key>speed</key><real>3</real></dict>", "root element is 'dict'", true,
       nullptr},
      {"plist without dict", "<plist><array/></plist>", "no dict", true, nullptr},
      {"key without value at the end", plist("<key>speed</key><real>3</real><key>angle</key>"),
       "key 'angle' has no value", false,
       [](const ParticleConfig& c) { return c.speed == 3 && c.angle == 90; }},
      {"key followed by a key", plist("<key>speed</key><key>angle</key><real>30</real>"),
       "key 'speed' has no value", false,
       [](const ParticleConfig& c) { return c.speed == 0 && c.angle == 30; }},
      {"value without key", plist("<real>4</real><key>angle</key><real>30</real>"),
       "'real' value has no key", false, [](const ParticleConfig& c) { return c.angle == 30; }},
      {"huge maxParticles", plist("<key>maxParticles</key><integer>1000000000</integer>"),
       "above 2000, clamped", false,
       [](const ParticleConfig& c) {
         // The rate must be derived after the clamp: 1000000000 becomes 2000, and the default
         // lifespan then gives a rate of 2000 too. Derived from the raw number, it would still ask
         // for a billion particles a second.
         return c.maxParticles == ParticleConfig::kMaxParticlesLimit &&
                c.emissionRate == ParticleConfig::kMaxParticlesLimit;
       }},
      {"negative maxParticles", plist("<key>maxParticles</key><integer>-5</integer>"),
       "maxParticles is negative", true, nullptr},
      {"negative lifespan", plist("<key>particleLifespan</key><real>-2</real>"),
       "'particleLifespan' is negative", false,
       [](const ParticleConfig& c) { return c.lifespan == 0; }},
      {"negative emission rate", plist("<key>emissionRate</key><real>-20</real>"),
       "'emissionRate' is negative", true, nullptr},
      {"negative sizes",
       plist("<key>startParticleSize</key><real>-4</real>"
             "<key>finishParticleSize</key><real>-2</real>"),
       "'startParticleSize' is negative", false,
       [](const ParticleConfig& c) { return c.startSize == 0 && c.endSize == 0; }},
      {"sizes past a screen",
       plist("<key>startParticleSize</key><real>1e6</real>"
             "<key>startParticleSizeVariance</key><real>5000</real>"
             "<key>finishParticleSize</key><real>1e9</real>"
             "<key>finishParticleSizeVariance</key><real>2204</real>"),
       "larger than a screen, clamped", false,
       [](const ParticleConfig& c) {
         // Variances share the limit of the sizes. The 2204 in the last pair is the close probe:
         // raising kMaxSizeLimit above it would leave that value unclamped and fail this row.
         const float most = ParticleConfig::kMaxSizeLimit;
         return c.startSize == most && c.startSizeVariance == most && c.endSize == most &&
                c.endSizeVariance == most;
       }},
      {"not a number", plist("<key>speed</key><real>fast</real>"), "'fast' is not a number", false,
       [](const ParticleConfig& c) { return c.speed == 0; }},
      {"NaN", plist("<key>speed</key><real>nan</real>"), "not a number", false,
       [](const ParticleConfig& c) { return c.speed == 0; }},
      {"infinity", plist("<key>gravityy</key><real>-inf</real>"), "not a number", false,
       [](const ParticleConfig& c) { return c.gravity.y == 0; }},
      {"beyond float range", plist("<key>speed</key><real>1e300</real>"), "out of range", false,
       [](const ParticleConfig& c) { return c.speed == 1e6f; }},
      {"empty number", plist("<key>speed</key><real></real>"), "is not a number", false,
       [](const ParticleConfig& c) { return c.speed == 0; }},
      {"boolean for a number", plist("<key>speed</key><true/>"), "'speed' is a 'true'", false,
       [](const ParticleConfig& c) { return c.speed == 0; }},
      {"number for the texture", plist("<key>textureFileName</key><integer>3</integer>"),
       "not a string", false, [](const ParticleConfig& c) { return c.textureFile.empty(); }},
      {"radius emitter", plist("<key>emitterType</key><integer>1</integer>"),
       "only gravity emitters", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParticleParseResult result = PlistParticleParser::parse(c.text, "fx/broken.plist");
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // checks that the line begins with the file's name.
    EXPECT_EQ(result.problem.rfind("fx/broken.plist: ", 0), 0u) << result.problem;
    EXPECT_NE(result.problem.find(c.reason), std::string::npos) << result.problem;
    EXPECT_EQ(result.problem.find('\n'), std::string::npos) << result.problem;
    EXPECT_EQ(result.config.isInert(), c.inert);
    if (c.check) {
      EXPECT_TRUE(c.check(result.config));
    }
  }
}

TEST(PlistParticleParser, ManyProblemsStayOnOneShortLine) {
  std::string body;
  // No key has a value, so there are 500 problems, and "496 more" means that four are spelled out.
  // A key's text is 206 characters, so four whole names would take 824 by themselves; staying
  // below 600 needs shortened names as well as a capped list. The line break inside the name must
  // not reach the report either.
  for (int i = 0; i < 500; ++i) body += "<key>speed\n" + std::string(200, 'x') + "</key>";
  const ParticleParseResult result = PlistParticleParser::parse(plist(body), "many.plist");
  EXPECT_EQ(result.problem.find('\n'), std::string::npos);
  EXPECT_NE(result.problem.find("(and 496 more)"), std::string::npos) << result.problem;
  EXPECT_LT(result.problem.size(), 600u);
  // The dict itself is readable, so the defaults still make a working effect.
  EXPECT_FALSE(result.config.isInert());
}

// Does not check that the file opened. A missing asset comes back as an empty string, which the
// parser reports as empty, so the caller's check for no problem fails.
std::string readAsset(const std::string& name) {
  std::ifstream in(std::string(GV_ASSETS_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(PlistParticleParser, ShippedEffectsReadCleanly) {
  struct Case {
    const char* file;
    bool continuous;
    const char* texture;
  };
  const Case cases[] = {
      {"misc/clickingEffect.plist", true, "particles/spark.png"},
      {"misc/starsExplosion.plist", false, "particles/star.png"},
      {"misc/particles/onPodium.plist", false, "particles/star.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ParticleParseResult result = PlistParticleParser::parse(readAsset(c.file), c.file);
    EXPECT_EQ(result.problem, "");
    EXPECT_FALSE(result.config.isInert());
    EXPECT_EQ(result.config.duration == ParticleConfig::kForever, c.continuous);
    EXPECT_EQ(result.config.textureFile, c.texture);
    // A burst must fit all its particles into its short emitting time.
    if (!c.continuous) {
      // The rate may be a derived one, which need not be enough: 100 particles with a lifespan of
      // 1 second get 100 a second, and a burst of 0.1 seconds would then emit just 10 of them.
      // Such a file has to state a rate of at least 1000. Endless effects are skipped because they
      // have no emitting time to multiply by.
      EXPECT_GE(result.config.emissionRate * result.config.duration,
                float(result.config.maxParticles));
    }
  }
}

}  // namespace
}  // namespace gv
