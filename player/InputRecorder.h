// Writes what a person did in the window (or what a script did headless) as a runner
// script, as it happens: each input on the frame the game saw it, after a `wait` for the
// frames before, and a header whose `# options:` line names what the replay needs (seed,
// start screen, frame size, the simulated Java side's answers). Every line goes to the file
// as it is written, so a crash keeps the recording up to its last input; a line the disk
// does not take ends the recording at the line before, with one line on standard error.
// WindowRun and HeadlessRun call it; main reads a script's header back with headerOptions().
#pragma once

#include <cstdint>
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
  bool isOpen() const { return fd_ >= 0; }
  // A line could not be written (a full disk): the file ends at the line before it, and the
  // run that asked for the recording fails at its end.
  bool hasFailed() const { return failed_; }

  InputRecorder() = default;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;
  ~InputRecorder();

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
  void fail(int error);

  int fd_ = -1;
  std::string path_;
  uint64_t whole_ = 0;  // bytes of the lines written whole
  bool failed_ = false;
  double interval_ = 1.0 / 30;
  uint64_t written_ = 0;  // frames the recording's waits have stepped so far
};
