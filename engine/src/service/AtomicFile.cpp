#include "gv/service/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace gv {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryTail = 6;  // mkstemp's XXXXXX

// SIZE_MAX: no simulated limit.
std::atomic<size_t> spaceLeft{SIZE_MAX};

// Takes up to `wanted` bytes of the simulated space; what may be written.
size_t takeSpace(size_t wanted) {
  size_t left = spaceLeft.load();
  while (left != SIZE_MAX) {
    const size_t granted = wanted < left ? wanted : left;
    if (spaceLeft.compare_exchange_weak(left, left - granted)) return granted;
  }
  return wanted;
}

// Whether `path` is missing or a regular file (a link is judged by what it names).
bool mayReplace(const std::string& path, int& error) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    error = errno;
    return errno == ENOENT;
  }
  error = 0;
  return S_ISREG(status.st_mode);
}

}  // namespace

AtomicFile::~AtomicFile() { discard(); }

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool AtomicFile::fail(int error, const char* what) {
  error_ = what;
  if (error != 0) {
    error_ += error_.empty() ? "" : ": ";
    error_ += std::strerror(error);
  }
  failed_ = true;
  discard();
  return false;
}

bool AtomicFile::open(const std::string& destination) {
  discard();
  destination_ = destination;
  error_.clear();
  failed_ = false;
  int error = 0;
  if (!mayReplace(destination, error)) {
    return fail(error, error == 0 ? "it is not a regular file" : "cannot look at it");
  }
  // A name of this write's own: two writers in one folder never share a half-written file.
  std::string temporary = destination + std::string(kTemporaryMark) + "XXXXXX";
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) return fail(errno, ("cannot create " + temporary).c_str());
  temporary_ = std::move(temporary);
  return true;
}

bool AtomicFile::write(std::string_view bytes) {
  if (failed_ || fd_ < 0) return false;
  while (!bytes.empty()) {
    const size_t allowed = takeSpace(bytes.size());
    if (allowed == 0) return fail(ENOSPC, ("cannot write " + temporary_).c_str());
    const ssize_t n = ::write(fd_, bytes.data(), allowed);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(n < 0 ? errno : ENOSPC, ("cannot write " + temporary_).c_str());
    bytes.remove_prefix(size_t(n));
  }
  return true;
}

namespace {

int renameNoReplace(const std::string& from, const std::string& to) {
#ifdef __EMSCRIPTEN__
  // The page's file system has no such rename; the page is its only writer, so a look
  // before the rename cannot race another one.
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
#else
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
#endif
}

}  // namespace

bool AtomicFile::commit(bool replace) {
  if (failed_ || fd_ < 0) return false;
  // mkstemp makes the file private; what we write was always readable like any other file.
  if (::fchmod(fd_, 0644) != 0 || ::fsync(fd_) != 0) {
    return fail(errno, ("cannot write " + temporary_).c_str());
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno, ("cannot write " + temporary_).c_str());
  int error = 0;
  // Looked at again: the destination may have become something else while we wrote.
  if (!mayReplace(destination_, error)) {
    return fail(error, error == 0 ? "it is not a regular file" : "cannot look at it");
  }
  const int renamed = replace ? ::rename(temporary_.c_str(), destination_.c_str())
                              : renameNoReplace(temporary_, destination_);
  if (renamed != 0) return fail(errno, ("cannot rename " + temporary_ + " to it").c_str());
  temporary_.clear();
  return true;
}

std::optional<std::string> AtomicFile::writeWhole(const std::string& destination,
                                                  std::string_view content) {
  AtomicFile file;
  if (file.open(destination) && file.write(content) && file.commit()) return std::nullopt;
  return file.error();
}

bool AtomicFile::isTemporaryName(std::string_view name) {
  const size_t mark = name.rfind(kTemporaryMark);
  return mark != std::string_view::npos && mark > 0 &&
         name.size() == mark + kTemporaryMark.size() + kTemporaryTail;
}

int AtomicFile::removeStale(const std::string& folder, double minimumAge) {
  const time_t now = ::time(nullptr);
  DIR* directory = ::opendir(folder.c_str());
  if (directory == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(directory)) {
    if (!isTemporaryName(entry->d_name)) continue;
    struct stat status;
    if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(status.st_mode) && double(now - status.st_mtime) >= minimumAge &&
        ::unlinkat(::dirfd(directory), entry->d_name, 0) == 0) {
      ++removed;
    }
  }
  ::closedir(directory);
  return removed;
}

void AtomicFile::simulateSpaceLeft(std::optional<size_t> bytes) {
  spaceLeft.store(bytes ? *bytes : SIZE_MAX);
}

}  // namespace gv
