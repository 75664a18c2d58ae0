// Downloads batches of files on a worker thread and reports on the main thread, at the
// start of a tick: progress while a unit runs, then one success or one error per unit. A
// unit's success report passes the batch identifier as its identifier.
//
// A unit is written to a temporary file beside its destination and renamed into place
// only when the whole body arrived with a 2xx status (and, when pictures are expected, is
// one the texture loader takes: PictureCheck, which never holds the pixels), so a failed,
// cut-off or unusable download never leaves a file under the destination name. Destroying the
// downloader ends its transfers and drops their reports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gv/network/DownloadError.h"
#include "gv/network/DownloadUnit.h"

namespace gv {

class TransferWorker;

enum class DownloadContent { Any, Picture };

class Downloader {
 public:
  static constexpr int kDefaultConnectTimeoutSeconds = 30;
  static constexpr double kDefaultTotalTimeoutSeconds = 10;

  Downloader();
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  std::function<void(const std::string& srcUrl, const std::string& storagePath,
                     const std::string& identifier)>
      onFileTaskSuccess;
  std::function<void(const DownloadError& error)> onTaskError;
  std::function<void(int64_t bytesReceived, int64_t totalBytesExpected, const std::string& srcUrl,
                     const std::string& customId)>
      onTaskProgress;

  // Starts every unit now; the reports come on later ticks, never inside this call.
  void createDownloadFileTasks(const DownloadUnits& units, const std::string& batchId);

  // Taken when a batch starts.
  void setConnectionTimeout(int seconds) { connectTimeoutSeconds_ = seconds; }
  int getConnectionTimeout() const { return connectTimeoutSeconds_; }
  void setTotalTimeout(double seconds) { totalTimeoutSeconds_ = seconds; }
  double getTotalTimeout() const { return totalTimeoutSeconds_; }
  void setExpectedContent(DownloadContent content) { expected_ = content; }

 private:
  void start(const DownloadUnit& unit, const std::string& batchId);
  void reportError(const DownloadError& error);

  std::unique_ptr<TransferWorker> worker_;
  int connectTimeoutSeconds_ = kDefaultConnectTimeoutSeconds;
  double totalTimeoutSeconds_ = kDefaultTotalTimeoutSeconds;
  DownloadContent expected_ = DownloadContent::Any;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace gv
