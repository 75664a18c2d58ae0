// The browser build reads and writes numbers without <charconv>; built here the same way,
// its answers must be the standard library's, case by case.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>

#include "gv/base/NumberText.h"

namespace {

// Reads the whole text or nothing. from_chars stops at the first character it cannot use and still
// reports success, so the end must be compared too: "1.5px" gives 1.5 but stops at the p, and is
// refused.
std::optional<double> standardRead(const std::string& text) {
  double value = 0;
  const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || code != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

TEST(NumberTextFallback, ReadsWhatFromCharsReadsAndRefusesWhatItRefuses) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {
      {"whole", "42"},
      {"negative", "-0.5"},
      {"fraction", ".25"},
      {"exponent", "1e-3"},
      {"signed exponent", "2E+5"},
      {"leading plus", "+1"},
      {"leading space", " 1"},
      {"trailing space", "1 "},
      {"hexadecimal", "0x10"},
      {"empty", ""},
      {"sign only", "-"},
      {"double sign", "--1"},
      {"minus plus", "-+1"},
      {"word", "abc"},
      {"trailing word", "1.5px"},
      {"infinity", "inf"},
      {"nan", "nan"},
      {"tiny", "4.9e-324"},
      {"huge", "1.7976931348623157e308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<double> want = standardRead(c.text);
    const std::optional<double> got = gv::readNumber(c.text);
    // An assert, because both values are dereferenced below; where both sides refuse, there is
    // nothing left to compare.
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want) continue;
    // NaN is unequal even to itself, so it needs its own check.
    if (std::isnan(*want)) {
      EXPECT_TRUE(std::isnan(*got));
    } else {
      EXPECT_EQ(*got, *want);
    }
  }
}

TEST(NumberTextFallback, WritesTheShortestTextThatReadsBack) {
  const double doubles[] = {0.1, 1.0 / 3, 640, -2.5e-7, 1e21, 123456.789};
  for (double value : doubles) {
    char text[40];
    const auto [end, code] = std::to_chars(text, text + sizeof text, value);
    ASSERT_EQ(code, std::errc());
    const std::string got = gv::shortestText(value);
    EXPECT_EQ(std::strtod(got.c_str(), nullptr), value) << got;
    // Up to four characters more than the shortest form are allowed: 0.1 takes three, so seven
    // would pass. to_chars writes no terminator, hence the string built from two pointers.
    EXPECT_LE(got.size(), size_t(end - text) + 4) << got << " against " << std::string(text, end);
  }
  const float floats[] = {0.1f, 232.5f, 1.0f / 3, 420.125f};
  for (float value : floats) {
    // Must be written as a float: 0.1f widened to double needs 0.10000000149011612, far beyond the
    // seven characters the limit below allows.
    const std::string got = gv::shortestText(value);
    EXPECT_EQ(std::strtof(got.c_str(), nullptr), value) << got;
    char text[40];
    const auto [end, code] = std::to_chars(text, text + sizeof text, value);
    ASSERT_EQ(code, std::errc());
    EXPECT_LE(got.size(), size_t(end - text) + 4) << got;
  }
}

}  // namespace
