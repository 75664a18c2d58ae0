#include <emscripten.h>
#include <emscripten/fetch.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "TransferWorker.h"

namespace gv {

namespace {

constexpr int64_t kProgressStep = int64_t{32} * 1024;

}  // namespace

// The page's fetch: every call-back comes on the main thread between frames, so nothing
// here needs a lock. A transfer that must end early (its total time-out, its size limit, the
// worker going) is aborted in the page, which then calls nothing back.
struct TransferWorker::State {
  struct Active {
    State* owner = nullptr;
    TransferJob job;
    emscripten_fetch_t* fetch = nullptr;
    long timer = 0;
    int64_t reported = 0;
    TransferResult result;
  };

  ~State() {
    for (std::unique_ptr<Active>& active : active_) {
      if (!active->result.filePath.empty()) std::remove(active->result.filePath.c_str());
      end(*active);
    }
  }

  void add(TransferJob job);
  void finish(Active* active, TransferResult result);
  // Stops the transfer in the page and frees it; nothing of it is called back after.
  static void end(Active& active);

  static Active* of(emscripten_fetch_t* fetch) { return static_cast<Active*>(fetch->userData); }
  static void succeeded(emscripten_fetch_t* fetch);
  static void failed(emscripten_fetch_t* fetch);
  static void progressed(emscripten_fetch_t* fetch);
  static void timedOut(void* user);

  std::vector<std::unique_ptr<Active>> active_;
};

void TransferWorker::State::end(Active& active) {
  if (active.timer != 0) emscripten_clear_timeout(active.timer);
  active.timer = 0;
  if (active.fetch == nullptr) return;
  emscripten_fetch_t* fetch = std::exchange(active.fetch, nullptr);
  fetch->userData = nullptr;  // a call-back the close itself makes finds nothing
  EM_ASM(
      {
        const request = Fetch.xhrs[$0 - 1];
        if (request) request.abort();
      },
      fetch->id);
  emscripten_fetch_close(fetch);
}

void TransferWorker::State::add(TransferJob job) {
  auto active = std::make_unique<Active>();
  active->owner = this;
  active->job = std::move(job);
  Active* a = active.get();
  if (!a->job.fileBeside.empty()) {
    std::string pattern = a->job.fileBeside + ".part-XXXXXX";
    const int fd = mkstemp(pattern.data());
    if (fd < 0) {
      a->result.error = "cannot write beside " + a->job.fileBeside;
      if (a->job.done) a->job.done(std::exchange(a->result, {}));
      return;
    }
    close(fd);
    a->result.filePath = pattern;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = &State::succeeded;
  attr.onerror = &State::failed;
  attr.onprogress = &State::progressed;
  attr.userData = a;
  active_.push_back(std::move(active));
  // The page has no separate connection time-out; the total one bounds the whole transfer.
  if (a->job.totalTimeoutMs > 0)
    a->timer = emscripten_set_timeout(&State::timedOut, double(a->job.totalTimeoutMs), a);
  a->fetch = emscripten_fetch(&attr, a->job.url.c_str());
}

void TransferWorker::State::finish(Active* a, TransferResult result) {
  end(*a);
  if (!result.completed) result.body.clear();  // a partial answer is no answer
  TransferJob job = std::move(a->job);
  active_.erase(std::find_if(active_.begin(), active_.end(),
                             [a](const std::unique_ptr<Active>& each) { return each.get() == a; }));
  if (job.done) job.done(std::move(result));
}

void TransferWorker::State::succeeded(emscripten_fetch_t* fetch) {
  Active* a = of(fetch);
  if (a == nullptr) return;
  TransferResult result = std::exchange(a->result, {});
  result.status = fetch->status;
  const size_t bytes = size_t(fetch->numBytes);
  if (a->job.bodyLimit != 0 && bytes > a->job.bodyLimit) {
    result.error = "the answer is longer than " + std::to_string(a->job.bodyLimit) + " bytes";
  } else if (!result.filePath.empty()) {
    std::FILE* file = std::fopen(result.filePath.c_str(), "wb");
    const bool written = file != nullptr && std::fwrite(fetch->data, 1, bytes, file) == bytes;
    if (file == nullptr || std::fclose(file) != 0 || !written) {
      result.error = "cannot write " + result.filePath;
    } else {
      result.completed = true;
    }
  } else {
    result.body.assign(fetch->data, bytes);
    result.completed = true;
  }
  if (a->job.progress && int64_t(bytes) > a->reported)
    a->job.progress(int64_t(bytes), int64_t(bytes));
  a->owner->finish(a, std::move(result));
}

void TransferWorker::State::failed(emscripten_fetch_t* fetch) {
  Active* a = of(fetch);
  if (a == nullptr) return;
  TransferResult result = std::exchange(a->result, {});
  // A whole answer with a status that is no success; status 0 means no answer came.
  const bool answered = fetch->readyState == 4 && fetch->status >= 100 && fetch->status < 600;
  if (answered) {
    result.status = fetch->status;
    result.completed = true;
    if (result.filePath.empty())
      result.body.assign(fetch->data != nullptr ? fetch->data : "",
                         fetch->data != nullptr ? size_t(fetch->numBytes) : 0);
  } else {
    result.error = "no answer from the server";
  }
  a->owner->finish(a, std::move(result));
}

void TransferWorker::State::progressed(emscripten_fetch_t* fetch) {
  Active* a = of(fetch);
  if (a == nullptr) return;
  const int64_t received = int64_t(fetch->dataOffset + fetch->numBytes);
  const int64_t expected = int64_t(fetch->totalBytes);
  if (a->job.bodyLimit != 0 && uint64_t(received) > a->job.bodyLimit) {
    TransferResult result = std::exchange(a->result, {});
    result.error = "the answer is longer than " + std::to_string(a->job.bodyLimit) + " bytes";
    a->owner->finish(a, std::move(result));
    return;
  }
  // The page tells of every chunk; the main thread hears of real steps only.
  const bool step =
      received - a->reported >= kProgressStep || (received == expected && received > a->reported);
  if (a->job.progress && received > 0 && step) {
    a->reported = received;
    a->job.progress(received, expected);
  }
}

void TransferWorker::State::timedOut(void* user) {
  auto* a = static_cast<Active*>(user);
  a->timer = 0;
  TransferResult result = std::exchange(a->result, {});
  result.error = "timed out after " + std::to_string(a->job.totalTimeoutMs) + " ms";
  a->owner->finish(a, std::move(result));
}

TransferWorker::TransferWorker(std::function<void()>) : state_(std::make_unique<State>()) {}

TransferWorker::~TransferWorker() = default;

void TransferWorker::add(TransferJob job) { state_->add(std::move(job)); }

}  // namespace gv
