/*
 * Turns download units into worker jobs that write a temporary file, and moves a good file to its
 * storage path. The job's done call-back settles the outcome wherever the worker runs it; only the
 * notice of it goes through the main thread queue. A posted notice holds a weak reference to
 * alive_, so one that runs after the downloader is gone does nothing.
 */
#include "gv/network/Downloader.h"

#include <cmath>
#include <cstdio>

#include "TransferWorker.h"
#include "gv/network/AddressPolicy.h"
#include "gv/stage/MainThreadQueue.h"
#include "gv/stage/Stage.h"
#include "gv/texture/PictureCheck.h"

namespace gv {

namespace {

// Rounds to the nearest millisecond, so 1.5 gives 1500; zero, negative and NaN seconds give 0.
long toMilliseconds(double seconds) { return seconds > 0 ? std::lround(seconds * 1000) : 0; }

}  // namespace

Downloader::Downloader() : worker_(std::make_unique<TransferWorker>()) {}

Downloader::~Downloader() {
  // Expires first, so a notice still in the queue cannot reach through a dangling this.
  alive_.reset();
  worker_.reset();  // ends the transfers; their temporary files are removed
}

void Downloader::createDownloadFileTasks(const DownloadUnits& units, const std::string& batchId) {
  for (const auto& [key, unit] : units) start(unit, batchId);
}

void Downloader::reportError(const DownloadError& error) {
  Stage::get().mainThreadQueue()->post([this, alive = std::weak_ptr<int>(alive_), error] {
    if (!alive.expired() && onTaskError) onTaskError(error);
  });
}

void Downloader::start(const DownloadUnit& unit, const std::string& batchId) {
  DownloadError failure;
  failure.unit = unit;
  failure.batchId = batchId;
  std::string why;
  if (!AddressPolicy::permits(unit.srcUrl, &why)) {
    failure.kind = DownloadError::Kind::Refused;
    failure.message = "refused address: " + why;
    reportError(failure);
    return;
  }
  auto work = std::make_shared<MainThreadQueue::Work>(Stage::get().mainThreadQueue());
  std::weak_ptr<int> alive = alive_;
  TransferJob job;
  job.url = unit.srcUrl;
  job.connectTimeoutMs = toMilliseconds(connectTimeoutSeconds_);
  job.totalTimeoutMs = toMilliseconds(totalTimeoutSeconds_);
  job.fileBeside = unit.storagePath;
  job.progress = [this, alive, work, unit](int64_t received, int64_t expected) {
    work->post([this, alive, unit, received, expected] {
      if (!alive.expired() && onTaskProgress)
        onTaskProgress(received, expected, unit.srcUrl, unit.customId);
    });
  };
  // Copied now, because done may run on the worker thread and must not read a member the main
  // thread can change.
  const DownloadContent expected = expected_;
  job.done = [this, alive, work, failure, expected](const TransferResult& result) mutable {
    failure.httpStatus = result.status;
    const std::string& temporary = result.filePath;
    bool ok = false;
    std::string problem;
    // Called only after a complete 2xx answer, so an error page is never judged as a picture; it
    // also fills problem for the message.
    const auto notAPicture = [&] {
      if (expected != DownloadContent::Picture) return false;
      problem = PictureCheck::problemWith(temporary);
      return !problem.empty();
    };
    // The order picks the error kind: no temporary file is a File error, a time-out is Network,
    // and a complete 404 is HttpStatus.
    if (temporary.empty()) {
      failure.kind = DownloadError::Kind::File;
      failure.message = result.error;
    } else if (!result.completed) {
      failure.kind = DownloadError::Kind::Network;
      failure.message = result.error;
    } else if (result.status < 200 || result.status >= 300) {
      failure.kind = DownloadError::Kind::HttpStatus;
      failure.message = "status " + std::to_string(result.status);
    } else if (notAPicture()) {
      failure.kind = DownloadError::Kind::Content;
      failure.message = "the body is no picture a texture takes: " + problem;
    } else if (std::rename(temporary.c_str(), failure.unit.storagePath.c_str()) != 0) {
      failure.kind = DownloadError::Kind::File;
      failure.message = "cannot move the file into " + failure.unit.storagePath;
    } else {
      // The temporary file lay beside storagePath, so the rename stayed within one folder.
      ok = true;
    }
    if (!ok) {
      if (!temporary.empty()) std::remove(temporary.c_str());
      work->post([this, alive, failure] {
        if (!alive.expired() && onTaskError) onTaskError(failure);
      });
      return;
    }
    work->post([this, alive, unit = failure.unit, batchId = failure.batchId] {
      if (!alive.expired() && onFileTaskSuccess)
        onFileTaskSuccess(unit.srcUrl, unit.storagePath, batchId);
    });
  };
  worker_->add(std::move(job));
}

}  // namespace gv
