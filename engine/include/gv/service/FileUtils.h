// Finding files: the resource root, search paths (appended after the defaults, tried in
// order), full-path resolution, and the writable folder where the store and captures live.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace gv {

class FileUtils {
 public:
  // The folder packaged assets are read from; the default search path is the root itself.
  void setResourceRoot(std::string root);
  const std::string& getResourceRoot() const { return root_; }
  void addSearchPath(const std::string& path);
  const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

  // Absolute paths are returned as they are when the file exists. Otherwise the first
  // search path that holds the file wins. Empty when nothing matches.
  std::string fullPathForFilename(const std::string& file) const;
  bool isFileExist(const std::string& file) const { return !fullPathForFilename(file).empty(); }
  std::optional<std::string> readText(const std::string& file) const;

  // Ends with '/', and is absolute (a relative one is made so when set, so it is never
  // looked up in the search paths). Created when set, and held while this object lives: a folder
  // another process holds (a second player on the user's folder) is not shared; a fresh temporary
  // folder is used instead, with one log line naming both, and removed when this object
  // goes. The temporary files a killed write left in a held folder are removed (those of
  // captures of old, ".<name>.png.XXXXXX", too).
  const std::string& getWritablePath() const { return writable_; }
  void setWritablePath(std::string path);
  static constexpr const char* kLockFileName = ".writable.lock";

  FileUtils() = default;
  FileUtils(const FileUtils&) = delete;
  FileUtils& operator=(const FileUtils&) = delete;
  ~FileUtils();

  // Writes through AtomicFile, so a crash leaves the old or the new content under
  // `fullPath`, never a torn file. A failure gives one log line naming the file.
  static bool writeFileAtomically(const std::string& fullPath, const std::string& content);

 private:
  std::string root_;
  std::vector<std::string> searchPaths_{""};
  std::string writable_;
  void releaseWritable();

  int writableLock_ = -1;      // flock'ed descriptor of the held folder's lock file
  bool ownsWritable_ = false;  // the folder is a fresh one made here
  mutable std::unordered_map<std::string, std::string> found_;
};

}  // namespace gv
