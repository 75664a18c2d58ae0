// One file for the downloader to fetch: where from, where to, and the caller's name for it.
#pragma once

#include <string>
#include <unordered_map>

namespace gv {

struct DownloadUnit {
  std::string srcUrl;
  std::string storagePath;  // the full destination path
  std::string customId;
};

// A batch, keyed by the caller's choice (usually the address).
using DownloadUnits = std::unordered_map<std::string, DownloadUnit>;

}  // namespace gv
