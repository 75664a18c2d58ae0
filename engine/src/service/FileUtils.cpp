/*
 * Finds and reads resource files, and claims one folder for this process to write in. Look-ups try
 * the search paths in the order they were added and remember what they found until the root or the
 * paths change. The writable folder is held by an flock on a file inside it; when that is taken, a
 * fresh temporary folder is used instead and deleted on release. Leftover temporary files are
 * cleaned up once the lock is held, since without it they may belong to a running process.
 */
#include "gv/service/FileUtils.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

#include "gv/service/AtomicFile.h"
#include "gv/service/Log.h"

namespace gv {

namespace fs = std::filesystem;

void FileUtils::setResourceRoot(std::string root) {
  if (!root.empty() && root.back() != '/') root += '/';
  root_ = std::move(root);
  // Remembered paths were built from the old root.
  found_.clear();
}

void FileUtils::addSearchPath(const std::string& path) {
  std::string entry = path;
  if (!entry.empty() && entry.back() != '/') entry += '/';
  searchPaths_.push_back(entry);
  found_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& file) const {
  if (file.empty()) return {};
  std::error_code error;
  if (file.front() == '/') return fs::is_regular_file(file, error) ? file : std::string{};
  // A hit is returned without asking the disk again; a miss is not remembered, so a file that
  // appears later is still found.
  if (auto it = found_.find(file); it != found_.end()) return it->second;
  for (const std::string& path : searchPaths_) {
    // With root "assets/" and search path "img/", "a.png" becomes "assets/img/a.png". A search
    // path starting with '/' skips the root, and an empty one means the root itself.
    std::string candidate = (!path.empty() && path.front() == '/') ? path : root_ + path;
    candidate += file;
    if (fs::is_regular_file(candidate, error)) {
      found_.emplace(file, candidate);
      return candidate;
    }
  }
  return {};
}

std::optional<std::string> FileUtils::readText(const std::string& file) const {
  const std::string path = fullPathForFilename(file);
  if (path.empty()) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// The lock's descriptor when this process now holds `folder`, -1 when another one does.
int holdFolder(const std::string& folder) {
  const std::string lock = folder + FileUtils::kLockFileName;
  // The lock lasts until this descriptor is closed or the process dies; O_CLOEXEC keeps it from
  // living on in a program started from here.
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -2;  // nothing to hold a lock on (read-only): go on without one
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  ::close(fd);
  return -1;
}

// Captures once wrote to ".<name>.png." + mkstemp's six letters or digits in the writable
// folder, before they wrote through AtomicFile; a killed one left such a file behind.
bool isOldCaptureTemporaryName(std::string_view name) {
  constexpr std::string_view kPicture = ".png.";
  constexpr size_t kTail = 6;
  // The shortest match has one character of name: ".a.png.Xy12Z9" is 2 + 5 + 6 = 13 characters
  // long.
  if (name.size() < 2 + kPicture.size() + kTail || name.front() != '.') return false;
  const std::string_view tail = name.substr(name.size() - kTail);
  const bool random = std::all_of(tail.begin(), tail.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
  return random && name.substr(name.size() - kTail - kPicture.size(), kPicture.size()) == kPicture;
}

void removeOldCaptureTemporaries(const std::string& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code entryError;
    if (isOldCaptureTemporaryName(it->path().filename().string()) &&
        it->symlink_status(entryError).type() == fs::file_type::regular) {
      fs::remove(it->path(), entryError);
    }
  }
}

}  // namespace

FileUtils::~FileUtils() { releaseWritable(); }

void FileUtils::releaseWritable() {
  if (writableLock_ >= 0) ::close(writableLock_);
  writableLock_ = -1;
  // A fresh folder made for this run goes with it.
  std::error_code error;
  if (ownsWritable_ && !writable_.empty()) fs::remove_all(writable_, error);
  ownsWritable_ = false;
}

void FileUtils::setWritablePath(std::string path) {
  // Used as given, never searched: a relative folder is where the run started.
  std::error_code absolute;
  if (!path.empty() && path.front() != '/') path = fs::absolute(path, absolute).string();
  if (!path.empty() && path.back() != '/') path += '/';
  // The old folder goes first: a second flock on the same file conflicts even within one process,
  // so setting the same path again would look like another player.
  releaseWritable();
  std::error_code error;
  fs::create_directories(path, error);
  if (!path.empty()) {
    writableLock_ = holdFolder(path);
    // A result of -2 passes by here: the folder is then used without a lock, and nothing in it is
    // cleaned up.
    if (writableLock_ == -1) {
      std::string fresh = (fs::temp_directory_path() / "gv-writable-XXXXXX").string();
      if (::mkdtemp(fresh.data()) != nullptr) {
        fresh += '/';
        log("files", "the writable folder %s is in use by another player; using %s", path.c_str(),
            fresh.c_str());
        path = fresh;
        ownsWritable_ = true;
        writableLock_ = holdFolder(path);
      } else {
        log("files",
            "the writable folder %s is in use by another player, and no fresh one "
            "can be made: %s",
            path.c_str(), std::strerror(errno));
      }
    }
  }
  // Held by this process alone: what a killed write left here is no one's.
  if (writableLock_ >= 0) {
    AtomicFile::removeStale(path);
    removeOldCaptureTemporaries(path);
  }
  writable_ = std::move(path);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& content) {
  const std::optional<std::string> error = AtomicFile::writeWhole(fullPath, content);
  if (error) log("files", "cannot write %s: %s", fullPath.c_str(), error->c_str());
  return !error;
}

}  // namespace gv
