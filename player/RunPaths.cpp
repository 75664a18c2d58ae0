/*
 * Checks the paths of a run and words each problem as a single line, with an empty string meaning
 * that all is well. checkRunPaths() first looks at the asset pack and the output files, which
 * changes nothing on disk, and only then creates the folders. So a wrong input path or output file
 * stops the run before any folder is made.
 */
#include "RunPaths.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "RunOptions.h"
#include "gv/host/HeadlessHost.h"

namespace {

namespace fs = std::filesystem;

// The result of create_directories is ignored because it is also false when the folder already
// exists; the error code and the is_directory test decide.
std::string makeFolder(const char* option, const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (!error && fs::is_directory(dir, error)) return "";
  // Something other than a folder can be there without any error being set, and the message below
  // needs a reason to print.
  if (!error) error = std::make_error_code(std::errc::not_a_directory);
  return std::string(option) + " " + dir + ": cannot make the folder: " + error.message();
}

// The pack counts as present when its marker is a regular file directly under the root. An empty
// `given` selects the build's own pack, whose message names the target to build instead of blaming
// an option.
std::string checkAssetPack(const std::string& given) {
  const std::string root = given.empty() ? gv::HeadlessHost::defaultResourceRoot() : given;
  std::error_code error;
  if (fs::is_regular_file(fs::path(root) / GV_ASSET_MARKER, error)) return "";
  if (given.empty()) {
    return "the build's asset pack " + root +
           " is not built (no " GV_ASSET_MARKER "); build the gv_assets target, or give --assets";
  }
  // Reached only when the marker was not found; the tests go from the folder missing, to not a
  // folder, to a folder without the marker.
  const char* what = !fs::exists(root, error) ? "no such folder"
                     : !fs::is_directory(root, error)
                         ? "not a folder"
                         : "not a built asset pack (no " GV_ASSET_MARKER
                           " in it; the build makes the pack "
                           "in build/PRESET/assets)";
  return "--assets " + root + ": " + what;
}

std::string checkOutputFile(const char* option, const std::string& path) {
  if (path.empty()) return "";
  const std::string problem = notAnOutputFile(path);
  // The problem already starts with the path, so only the option goes before it, as in "--trace
  // out is a folder, ...".
  return problem.empty() ? "" : std::string(option) + " " + problem;
}

}  // namespace

std::string notAnOutputFile(const std::string& path) {
  // stat follows symbolic links, so a link is judged by what it points to.
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) return "";  // nothing there (yet) to clobber
  if (S_ISREG(found.st_mode)) return "";
  const char* what = S_ISDIR(found.st_mode)                             ? "a folder"
                     : S_ISCHR(found.st_mode) || S_ISBLK(found.st_mode) ? "a device"
                     : S_ISFIFO(found.st_mode)                          ? "a pipe"
                                                                        : "not a regular file";
  return path + " is " + what + ", not a file an output may replace";
}

std::string checkRunPaths(const RunOptions& options) {
  // The list is built in full before the loop starts, so all four checks run, and the first
  // problem in this order is the one reported.
  for (const std::string& problem :
       {checkAssetPack(options.assetDir), checkOutputFile("--trace", options.traceFile),
        checkOutputFile("--sheet", options.sheetFile),
        checkOutputFile("--record", options.recordFile)}) {
    if (!problem.empty()) return problem;
  }
  // An empty name means the option was not given, and must be skipped because no folder can be
  // made from it. If a later folder fails, those made before it stay.
  if (!options.shotsDir.empty()) {
    if (std::string problem = makeFolder("--shots", options.shotsDir); !problem.empty())
      return problem;
  }
  if (!options.writableDir.empty()) {
    if (std::string problem = makeFolder("--writable", options.writableDir); !problem.empty())
      return problem;
  }
  if (!options.java.galleryDir.empty()) {
    if (std::string problem = makeFolder("--gallery", options.java.galleryDir); !problem.empty())
      return problem;
  }
  return "";
}
