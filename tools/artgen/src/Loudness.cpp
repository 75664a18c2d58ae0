/*
 * Samples run in order through two filters, whose state carries across block borders, and each 50
 * ms block yields one mean power. Only when all blocks are known can the loudest set the threshold
 * that picks those averaged into the loudness. The peak comes from the unweighted samples.
 */
#include "Loudness.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gv::artgen {
namespace {

// One second-order section, direct form I.
struct Biquad {
  // Coefficients are already divided by a0, which is why it is missing here.
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The K weighting's two stages at any rate: a +4 dB shelf above about 1.7 kHz (the head's
// effect) and a high-pass at about 38 Hz, from their analogue prototypes.
Biquad shelf(int rate) {
  const double f0 = 1681.974450955533;
  const double gainDb = 3.999843853973347;
  const double q = 0.7071752369554196;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double vh = std::pow(10.0, gainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  // Gain is 1 at zero frequency and rises to vh, about 1.585 (+4 dB), at the top.
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass(int rate) {
  const double f0 = 38.13547087602444;
  const double q = 0.5003270373238773;
  const double k = std::tan(std::numbers::pi * f0 / rate);
  const double a0 = 1.0 + k / q + k * k;
  // The numerator sums to zero, so a constant offset in the samples adds no lasting power.
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

}  // namespace

LoudnessFigures measureLoudness(const std::vector<double>& samples, int rate) {
  LoudnessFigures figures;
  Biquad first = shelf(rate);
  Biquad second = highPass(rate);
  // At 48000 Hz this is 2400 samples; the rate must be at least 20, or the loop would not advance.
  const std::size_t block = static_cast<std::size_t>(rate) / 20;
  std::vector<double> powers;
  double peak = 0;
  for (std::size_t at = 0; at < samples.size(); at += block) {
    const std::size_t end = std::min(samples.size(), at + block);
    double power = 0;
    for (std::size_t i = at; i < end; ++i) {
      const double weighted = second(first(samples[i]));
      power += weighted * weighted;
      peak = std::max(peak, std::abs(samples[i]));
    }
    // The last block may be short, so it is divided by its own length.
    powers.push_back(power / static_cast<double>(end - at));
  }
  const double loudest = powers.empty() ? 0 : *std::max_element(powers.begin(), powers.end());
  double sum = 0;
  int kept = 0;
  for (double power : powers) {
    // A power ratio of 1e-2 is 20 dB: with a loudest block of 0.5, blocks from 0.005 up count.
    if (power > 0 && power >= loudest * 1e-2) {
      sum += power;
      ++kept;
    }
  }
  // Empty or all-zero input keeps the silent defaults and never reaches log10(0).
  if (kept == 0 || peak <= 0) return figures;
  figures.loudness = -0.691 + 10.0 * std::log10(sum / kept);
  figures.peakDb = 20.0 * std::log10(peak);
  figures.silent = false;
  return figures;
}

}  // namespace gv::artgen
