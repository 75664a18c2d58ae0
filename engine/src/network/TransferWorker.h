// Runs transfers apart from the frames, so a silent server holds up only its own transfer.
// The HTTP client and every downloader own one. On the desktop it is one worker thread
// with a curl multi handle (TransferWorkerCurl.cpp), whose call-backs run on that thread;
// in the browser it is the page's fetch (TransferWorkerFetch.cpp), whose call-backs run on
// the main thread between frames. Either way they may only post to a MainThreadQueue,
// never touch an engine object or the log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace gv {

struct TransferResult {
  bool completed = false;  // the whole answer arrived
  long status = 0;         // the HTTP status, 0 when no answer came
  std::string body;        // memory transfers only
  std::string filePath;    // file transfers: the temporary file the body was written to
  std::string error;       // why it did not complete
};

struct TransferJob {
  std::string url;
  long connectTimeoutMs = 0;
  long totalTimeoutMs = 0;
  size_t bodyLimit = 0;  // bytes; 0: no limit
  // Empty: the body is kept in memory. Otherwise it is written to a new temporary file
  // beside this path (made on the worker, so the main thread never waits on the disk);
  // the worker removes that file when the job is dropped, `done` owns it after.
  std::string fileBeside;
  std::function<void(int64_t received, int64_t expected)> progress;
  // Called once when the transfer ends, unless the worker shuts down first.
  std::function<void(TransferResult result)> done;
};

class TransferWorker {
 public:
  // `atThreadExit` runs on the worker thread as it ends: what `done` left in that thread's
  // own storage (a decoder's error text) is freed there.
  explicit TransferWorker(std::function<void()> atThreadExit = nullptr);
  // Ends every transfer at once; their `done` never runs.
  ~TransferWorker();
  TransferWorker(const TransferWorker&) = delete;
  TransferWorker& operator=(const TransferWorker&) = delete;

  void add(TransferJob job);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace gv
