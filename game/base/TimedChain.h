// A timed chain written as the design writes it: a list of cues, each a wait and then what
// happens, so a reader ticks it off line by line ("delay 3 s; call: the second pop-up").
// The chain runs as one engine sequence on the node it is given; a cue's wait counts from
// the cue before it.
#pragma once

#include <functional>
#include <vector>

namespace gv {
class Sequence;
}

struct Cue {
  // `after` seconds after the cue before it (0: on the same tick, kFollowingFrame: on the
  // tick after it, a wait of 0 s), `then` happens.
  double after;
  std::function<void()> then;
};

inline constexpr double kFollowingFrame = -1;

gv::Sequence* makeChain(const std::vector<Cue>& cues);

// One chain of `first`, then `rest`: the first wait of `rest` counts from the last cue of
// `first`.
std::vector<Cue> followedBy(std::vector<Cue> first, std::vector<Cue> rest);
