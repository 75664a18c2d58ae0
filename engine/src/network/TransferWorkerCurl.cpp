/*
 * Drives many HTTP transfers from one thread. add() queues a job under the mutex and wakes the
 * loop in run(), which starts a curl handle for it and calls finish() when curl reports the end.
 * An Active holds a running transfer's state; active_ owns it while curl keeps raw pointers to it,
 * so its handle must leave the multi handle before it is destroyed. Shutdown sets a flag, wakes
 * the loop and joins it before the multi handle goes.
 */
#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "TransferWorker.h"

namespace gv {

namespace {

constexpr curl_off_t kProgressStep = curl_off_t{32} * 1024;

// Several workers may be built; the first initialises curl and the others wait for it.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// One worker thread with a curl multi handle.
struct TransferWorker::State {
  struct Active;
  explicit State(std::function<void()> atThreadExit);
  ~State();
  void add(TransferJob job);
  void run();
  void start(TransferJob job);
  void finish(Active* active, CURLcode code);

  CURLM* multi_ = nullptr;
  // Guards incoming_ and stopping_, which callers write and the loop reads.
  std::mutex mutex_;
  std::vector<TransferJob> incoming_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<Active>> active_;  // worker thread only
  std::function<void()> atThreadExit_;
  std::thread thread_;
};

// Lives on the heap because curl holds its address, which must not change when active_ grows.
struct TransferWorker::State::Active {
  TransferJob job;
  CURL* easy = nullptr;
  FILE* file = nullptr;
  size_t received = 0;
  curl_off_t reported = 0;  // bytes last told to the progress call-back
  bool overLimit = false;
  bool fileFailed = false;
  char errorText[CURL_ERROR_SIZE] = {};
  TransferResult result;

  ~Active() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (file != nullptr) std::fclose(file);
    // Still set only when the job was dropped: a finished one hands its file to `done`.
    if (!result.filePath.empty()) std::remove(result.filePath.c_str());
  }

  static size_t write(char* data, size_t size, size_t count, void* user) {
    auto* self = static_cast<Active*>(user);
    const size_t bytes = size * count;
    // Tested before storing, so the limit is never passed: with a limit of 1000 and 900 received,
    // a chunk of 100 fits and one of 200 is refused whole.
    if (self->job.bodyLimit != 0 && self->received + bytes > self->job.bodyLimit) {
      self->overLimit = true;
      return 0;  // ends the transfer with a write error
    }
    self->received += bytes;
    if (self->file != nullptr) {
      if (std::fwrite(data, 1, bytes, self->file) != bytes) {
        self->fileFailed = true;
        return 0;
      }
    } else {
      self->result.body.append(data, bytes);
    }
    return bytes;
  }

  static int progress(void* user, curl_off_t expected, curl_off_t received, curl_off_t,
                      curl_off_t) {
    auto* self = static_cast<Active*>(user);
    // curl asks on every turn of the loop; the main thread hears of real steps only.
    const bool step = received - self->reported >= kProgressStep ||
                      (received == expected && received > self->reported);
    // A body of 50000 bytes reported at 32768 is reported again at 50000, since it is then
    // complete. With an unknown length expected is 0, so only full steps count.
    if (self->job.progress && received > 0 && step) {
      self->reported = received;
      self->job.progress(received, expected);
    }
    return 0;
  }
};

TransferWorker::State::State(std::function<void()> atThreadExit)
    : atThreadExit_(std::move(atThreadExit)) {
  initialiseCurlOnce();
  multi_ = curl_multi_init();
  // Started last, because run() uses multi_ at once.
  thread_ = std::thread([this] { run(); });
}

TransferWorker::State::~State() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  // Cuts short the poll, which could otherwise wait a full second.
  curl_multi_wakeup(multi_);
  thread_.join();
  incoming_.clear();
  curl_multi_cleanup(multi_);
}

void TransferWorker::State::add(TransferJob job) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    incoming_.push_back(std::move(job));
  }
  curl_multi_wakeup(multi_);
}

void TransferWorker::State::start(TransferJob job) {
  auto active = std::make_unique<Active>();
  active->job = std::move(job);
  Active* a = active.get();
  if (!a->job.fileBeside.empty()) {
    // mkstemp overwrites the six X's in place, so pattern then holds the real file name.
    std::string pattern = a->job.fileBeside + ".part-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd >= 0) {
      a->file = fdopen(fd, "wb");
      // A failed fdopen does not take over the descriptor, so it is closed by hand.
      if (a->file == nullptr) {
        close(fd);
        std::remove(pattern.c_str());
      }
    }
    if (a->file == nullptr) {
      a->result.error = "cannot write beside " + a->job.fileBeside;
      if (a->job.done) a->job.done(std::exchange(a->result, {}));
      return;
    }
    // Set only once the file is open; from here ~Active removes it unless the result is handed on.
    a->result.filePath = pattern;
  }
  a->easy = curl_easy_init();
  if (a->easy == nullptr) {
    a->result.error = "cannot start a transfer";
    if (a->job.done) a->job.done(std::exchange(a->result, {}));
    return;
  }
  CURL* e = a->easy;
  curl_easy_setopt(e, CURLOPT_URL, a->job.url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect is not followed: a 302 ends the transfer as a complete answer with that status, and
  // no address is fetched that the caller did not give.
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps curl from using signals, which do not mix with several threads.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // For curl, 0 here means its own default, while 0 as the total means no limit.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, a->job.connectTimeoutMs);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, a->job.totalTimeoutMs);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Active::write);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, a);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Active::progress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, a);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorText);
  // Lets run() get from a finished handle back to its Active.
  curl_easy_setopt(e, CURLOPT_PRIVATE, a);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "GlimmerVeil");
  curl_multi_add_handle(multi_, e);
  active_.push_back(std::move(active));
}

void TransferWorker::State::finish(Active* a, CURLcode code) {
  curl_multi_remove_handle(multi_, a->easy);
  if (a->file != nullptr) {
    // Closing writes out buffered bytes, so a full disk may show only now.
    if (std::fclose(a->file) != 0) a->fileFailed = true;
    a->file = nullptr;
  }
  long status = 0;
  curl_easy_getinfo(a->easy, CURLINFO_RESPONSE_CODE, &status);
  TransferResult result = std::exchange(a->result, {});  // the file is done's now
  result.status = status;
  // Both flags made write() return 0, which curl reports as a plain write error, so they are asked
  // first to name the real cause.
  if (a->overLimit) {
    result.error = "the answer is longer than " + std::to_string(a->job.bodyLimit) + " bytes";
  } else if (a->fileFailed) {
    result.error = "cannot write " + result.filePath;
  } else if (code != CURLE_OK) {
    result.error = a->errorText[0] != '\0' ? a->errorText : curl_easy_strerror(code);
  } else {
    // Says nothing of the status: a full 404 answer is completed too.
    result.completed = true;
  }
  if (!result.completed) result.body.clear();  // a partial answer is no answer
  // The job is moved out and the Active destroyed before done runs, so a is dangling after the
  // erase.
  TransferJob job = std::move(a->job);
  active_.erase(std::find_if(active_.begin(), active_.end(),
                             [a](const std::unique_ptr<Active>& each) { return each.get() == a; }));
  if (job.done) job.done(std::move(result));
}

void TransferWorker::State::run() {
  for (;;) {
    std::vector<TransferJob> jobs;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stopping_) break;
      // The swap keeps the lock short: start() may touch the disk or call done, and neither should
      // hold up add().
      jobs.swap(incoming_);
    }
    for (TransferJob& job : jobs) start(std::move(job));
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg != CURLMSG_DONE) continue;
      Active* active = nullptr;
      curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &active);
      finish(active, message->data.result);
    }
    // curl remembers a wake-up sent before the poll begins, so a job added since the swap does not
    // wait.
    curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
  }
  // Handles leave the multi handle before clear() frees them through ~Active.
  for (std::unique_ptr<Active>& active : active_) curl_multi_remove_handle(multi_, active->easy);
  active_.clear();
  if (atThreadExit_) atThreadExit_();
}

TransferWorker::TransferWorker(std::function<void()> atThreadExit)
    : state_(std::make_unique<State>(std::move(atThreadExit))) {}

TransferWorker::~TransferWorker() = default;

void TransferWorker::add(TransferJob job) { state_->add(std::move(job)); }

}  // namespace gv
