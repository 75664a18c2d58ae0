#pragma once
// How loud a sound is heard: the loudness the asset build levels each sound to, and the one
// the pack test holds each class of sound to. The samples are weighted as the ear hears
// them (the K weighting of broadcast loudness meters: lows count less, highs a little more,
// so a hiss is not taken for quiet), then the mean power of the 50 ms blocks that sound is
// taken, a block sounding when it is within 20 dB of the loudest: one click and two seconds
// of water compare fairly, and the figure does not change with the gain.

#include <vector>

namespace gv::artgen {

struct LoudnessFigures {
  double loudness = -120;  // LUFS-like: K-weighted dB of full scale, -0.691 as the meters do
  double peakDb = -120;    // the highest sample, in dB of full scale
  bool silent = true;
};

// `samples` are one channel at `rate` Hz, -1 to 1.
LoudnessFigures measureLoudness(const std::vector<double>& samples, int rate);

}  // namespace gv::artgen
