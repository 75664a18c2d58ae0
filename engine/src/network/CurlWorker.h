// One worker thread that runs transfers on a curl multi handle, so a silent server holds
// up only its own transfer. The HTTP client and every downloader own one. Its call-backs
// run on the worker thread: they may only post to a MainThreadQueue, never touch an
// engine object or the log.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

class CurlWorker {
 public:
  // `atThreadExit` runs on the worker thread as it ends: what `done` left in that thread's
  // own storage (a decoder's error text) is freed there.
  explicit CurlWorker(std::function<void()> atThreadExit = nullptr);
  // Ends every transfer at once; their `done` never runs.
  ~CurlWorker();
  CurlWorker(const CurlWorker&) = delete;
  CurlWorker& operator=(const CurlWorker&) = delete;

  void add(TransferJob job);

 private:
  struct Active;
  void run();
  void start(TransferJob job);
  void finish(Active* active, CURLcode code);

  CURLM* multi_ = nullptr;
  std::mutex mutex_;
  std::vector<TransferJob> incoming_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Active>> active_;  // worker thread only
  std::function<void()> atThreadExit_;
  std::thread thread_;
};

}  // namespace gv
