/*
 * Turns a manifest entry into a sox command line, runs it as a child process without a shell and
 * waits for it to end. The child writes to a partial path, which takes the final name only after
 * exit status 0. error_ has a meaning only right after make returns false.
 */
#include "SoundRenderer.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "PartialFile.h"

extern char** environ;

namespace gv::artgen {
namespace {

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

}  // namespace

SoundRenderer::SoundRenderer(std::filesystem::path soxProgram) : sox_(std::move(soxProgram)) {}

std::vector<std::string> SoundRenderer::soxArguments(const SoundEntry& entry,
                                                     const std::filesystem::path& file) {
  const std::string length = seconds(entry.seconds);
  // Options before the file name describe the output, and words after it are effects. Naming the
  // mp3 type keeps the format independent of the partial file's extension.
  std::vector<std::string> args = {"-R", "-V1", "-n", "-r", "44100",       "-c",    "1",
                                   "-t", "mp3", "-C", "96", file.string(), "synth", length};
  args.insert(args.end(), entry.recipe.begin(), entry.recipe.end());
  // Short fades keep the ends from clicking; the trim holds the declared length even when a
  // recipe's effects (echo, reverb) would ring on. Peaks at -10 dBFS leave room for three
  // sounds at once (a voice, a key tone, the music) before the mixer clips.
  const std::vector<std::string> finish = {"fade", "q",   "0.01", length, "0.04", "gain",
                                           "-n",   "-10", "trim", "0",    length};
  args.insert(args.end(), finish.begin(), finish.end());
  return args;
}

bool SoundRenderer::make(const SoundEntry& entry, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error_ = "cannot create " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  const std::filesystem::path partial = partialPathFor(file);

  std::vector<std::string> args = soxArguments(entry, partial);
  // These pointers reach into program and args, so neither may change before the spawn.
  std::vector<char*> argv;
  std::string program = sox_.string();
  argv.push_back(program.data());
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno, and does not search PATH.
  int spawnError = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (spawnError != 0) {
    error_ = "cannot run " + program + ": " + std::strerror(spawnError);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait while sox still runs, so EINTR means wait again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error_ = std::string("lost the sox process: ") + std::strerror(errno);
      return false;
    }
  }
  // The exit status exists only after a normal exit; death by a signal is reported as -1.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error_ = "sox failed on the recipe (exit status " +
             std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    std::filesystem::remove(partial, ec);
    return false;
  }
  return moveIntoPlace(partial, file, error_);
}

}  // namespace gv::artgen
