/*
 * Flattens a list of cues into the steps of one engine sequence; followedBy joins two lists
 * beforehand, so they still run as one.
 */
#include "base/TimedChain.h"

#include "gv/action/Call.h"
#include "gv/action/Sequence.h"
#include "gv/action/Wait.h"

gv::Sequence* makeChain(const std::vector<Cue>& cues) {
  std::vector<gv::FiniteTimeAction*> steps;
  steps.reserve(cues.size() * 2);
  for (const Cue& cue : cues) {
    // The cues {3, f}, {0, g} give wait 3, f, g: zero adds no wait step, while kFollowingFrame
    // adds one of 0 s.
    if (cue.after == kFollowingFrame) {
      steps.push_back(gv::Wait::create(0));
    } else if (cue.after > 0) {
      steps.push_back(gv::Wait::create(cue.after));
    }
    if (cue.then) steps.push_back(gv::Call::create(cue.then));
  }
  return gv::Sequence::create(steps);
}

std::vector<Cue> followedBy(std::vector<Cue> first, std::vector<Cue> rest) {
  first.insert(first.end(), std::make_move_iterator(rest.begin()),
               std::make_move_iterator(rest.end()));
  return first;
}
