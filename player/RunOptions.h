// The runner's command line: how a run starts, what it plays and what it writes.
#pragma once

#include <optional>
#include <string>

#include "SimulatedJava.h"
#include "gv/base/Geometry.h"

struct RunOptions {
  bool help = false;  // print the usage and stop
  bool headless = false;
  bool demo = false;        // the engine's demo screen instead of the game
  std::string startScreen;  // a class name; empty: the game's own first screen
  std::string scriptFile;
  std::string traceFile;
  std::string shotsDir;
  std::string sheetFile;
  std::string recordFile;   // the input played, written as a runner script as it goes
  std::string writableDir;  // empty: a fresh temporary folder (headless) or the user's data folder
  std::string assetDir;     // empty: the build's asset pack
  std::string promoUrl;     // empty: the build's promotion server
  std::string privacyUrl;   // empty: the build's privacy-policy page
  std::optional<long> seed;
  std::optional<double> until;  // simulated seconds to run (headless); after the script by default
  gv::Size window{640, 960};    // without --window the player fits 2 : 3 to the screen
  bool windowGiven = false;
  bool stats = false;         // frame statistics at exit (and on F3 in the window)
  std::string headlessOnly;   // the first option given that only a headless run plays
  bool verbose = false;       // the game's log lines on standard error too, not only the trace
  SimulatedJavaOptions java;  // how the simulated Java side answers
};

// Fills `options` from argv; on a bad argument returns false with a message in `error`.
bool parseRunOptions(int argc, char** argv, RunOptions& options, std::string& error);
std::string runOptionsUsage();
