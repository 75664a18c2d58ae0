#include "gv/service/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gv/service/Log.h"

namespace gv {

namespace fs = std::filesystem;

void FileUtils::setResourceRoot(std::string root) {
  if (!root.empty() && root.back() != '/') root += '/';
  root_ = std::move(root);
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
  if (auto it = found_.find(file); it != found_.end()) return it->second;
  for (const std::string& path : searchPaths_) {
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

void FileUtils::setWritablePath(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  std::error_code error;
  fs::create_directories(path, error);
  writable_ = std::move(path);
}

bool FileUtils::writeFileAtomically(const std::string& fullPath, const std::string& content) {
  const std::string temporary = fullPath + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    log("files", "cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
    return false;
  }
  size_t written = 0;
  while (written < content.size()) {
    const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += size_t(n);
  }
  const bool complete = written == content.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!complete || ::rename(temporary.c_str(), fullPath.c_str()) != 0) {
    log("files", "cannot write %s: %s", fullPath.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace gv
