/*
 * Starts the program directly with posix_spawnp, waits for that one child and turns each way it
 * can fail into a message in `error`.
 */
#include "Command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace gv::artgen {

bool runCommand(const std::vector<std::string>& argv, const std::filesystem::path& log,
                std::string& error) {
  // posix_spawnp wants writable, null-terminated char pointers, so they point into this copy,
  // which must not change until the spawn returns.
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  pointers.reserve(args.size() + 1);
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string target = log.empty() ? std::string("/dev/null") : log.string();
  posix_spawn_file_actions_addopen(&actions, 1, target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added: stdout is opened first, so stderr then shares its file
  // and offset and neither overwrites the other.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

  pid_t pid = 0;
  const int spawnError =
      posix_spawnp(&pid, args[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawnError != 0) {
    error = "cannot run " + args[0] + ": " + std::strerror(spawnError);
    return false;
  }
  int status = 0;
  // A signal can interrupt the wait, so EINTR just waits again.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      error = "lost the " + args[0] + " process: " + std::strerror(errno);
      return false;
    }
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    // A child killed by a signal has no exit status and is reported as -1.
    error = args[0] + " failed (exit status " +
            std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
    return false;
  }
  return true;
}

}  // namespace gv::artgen
