// Writes what a person did in the window (or what a script did headless) as a runner
// script, as it happens: each input on the frame the game saw it, after a `wait` for the
// frames before, and a header whose `# options:` line names what the replay needs (seed,
// start screen, frame size, the simulated Java side's answers). Every line is flushed as it
// is written, so a crash keeps the recording up to its last input. WindowRun and
// HeadlessRun call it; main reads a script's header back with headerOptions().
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RunOptions.h"
#include "gv/base/Geometry.h"

class InputRecorder {
 public:
  // False (with nothing written) when the file cannot be created. The header names the
  // run's replay options (replayOptions()); `frameInterval` is the stage's fixed step.
  bool open(const std::string& path, const RunOptions& options, gv::Size frame,
            double frameInterval);
  bool isOpen() const { return file_ != nullptr; }

  // `frames` is how many frames the stage had run when the input was posted: the game sees
  // it at the start of the next one, and so does the replay.
  void down(uint64_t frames, gv::Vec2 at) { input(frames, "down " + point(at)); }
  void move(uint64_t frames, gv::Vec2 at) { input(frames, "move " + point(at)); }
  void up(uint64_t frames, gv::Vec2 at) { input(frames, "up " + point(at)); }
  void back(uint64_t frames) { input(frames, "back"); }
  void background(uint64_t frames) { input(frames, "background"); }
  void foreground(uint64_t frames) { input(frames, "foreground"); }
  void java(uint64_t frames, const std::string& name, const std::string& json);
  void shot(uint64_t frames, const std::string& name);
  // The store file's text as the run found it (storeFile(), read before the launch writes
  // to it), for the header: a replay starts from the same values. Call right after open().
  void startStore(const std::string& fileText);
  static std::string storeFile(const std::string& writableFolder);
  // A note for the reader of the recording, as a comment.
  void note(const std::string& text);
  // The run ended after `frames`: a last wait, so the replay runs as long.
  void end(uint64_t frames);

  // The options that make a replay start as this run did.
  static std::vector<std::string> replayOptions(const RunOptions& options, gv::Size frame);
  // The options of a script's `# options:` line (among the comments before its first
  // command); false with a message naming the line for an option a script may not set.
  static bool headerOptions(const std::string& text, std::vector<std::string>& options,
                            std::string& error);
  // The store of a script's `# store:` line, as JSON text; empty when it has none.
  static std::string headerStore(const std::string& text);

 private:
  static std::string point(gv::Vec2 at);
  void input(uint64_t frames, const std::string& command);
  void catchUp(uint64_t frames);
  void write(const std::string& line);

  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  double interval_ = 1.0 / 30;
  uint64_t written_ = 0;  // frames the recording's waits have stepped so far
};
