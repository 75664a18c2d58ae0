#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Loudness.h"

namespace gv::artgen {
namespace {

constexpr int kRate = 44100;

std::vector<double> tone(double hz, double amplitude, double seconds, double silenceAfter = 0) {
  std::vector<double> samples;
  const auto count = static_cast<std::size_t>(seconds * kRate);
  for (std::size_t i = 0; i < count; ++i) {
    samples.push_back(amplitude * std::sin(2 * std::numbers::pi * hz * i / kRate));
  }
  samples.resize(count + static_cast<std::size_t>(silenceAfter * kRate), 0.0);
  return samples;
}

TEST(LoudnessTest, ReadsAsALoudnessMeterDoes) {
  // A meter reads a full-scale 997 Hz sine as -3.01 LUFS; at half scale, 6 dB less.
  EXPECT_NEAR(measureLoudness(tone(997, 0.5, 2), kRate).loudness, -9.03, 0.1);
  EXPECT_NEAR(measureLoudness(tone(997, 0.5, 2), kRate).peakDb, -6.02, 0.01);
  // The ear's weighting: a low hum counts for less, a high tone for more, at equal power.
  const double mid = measureLoudness(tone(1000, 0.5, 2), kRate).loudness;
  EXPECT_LT(measureLoudness(tone(30, 0.5, 2), kRate).loudness, mid - 1);
  EXPECT_GT(measureLoudness(tone(6000, 0.5, 2), kRate).loudness, mid + 2);
}

TEST(LoudnessTest, ASoundIsMeasuredWhileItIsHeardAtAnyGain) {
  const double steady = measureLoudness(tone(1000, 0.3, 2), kRate).loudness;
  // A 50 ms click followed by two seconds of silence is as loud as the tone it is made of.
  EXPECT_NEAR(measureLoudness(tone(1000, 0.3, 0.05, 2), kRate).loudness, steady, 0.5);
  // And the gate follows the gain: ten times quieter is exactly 20 dB quieter.
  std::vector<double> quiet = tone(1000, 0.3, 0.05, 2);
  for (double& s : quiet) s *= 0.1;
  EXPECT_NEAR(measureLoudness(quiet, kRate).loudness,
              measureLoudness(tone(1000, 0.3, 0.05, 2), kRate).loudness - 20, 0.01);
  EXPECT_TRUE(measureLoudness(std::vector<double>(kRate, 0.0), kRate).silent);
  EXPECT_TRUE(measureLoudness({}, kRate).silent);
}

}  // namespace
}  // namespace gv::artgen
