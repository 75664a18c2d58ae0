// A real HTTP server on 127.0.0.1, started by the test that needs it on a free port and
// stopped with it. Each path is told what to do: serve its body, answer 404 or 500, hang
// past any time-out, or cut its body short after half of it. A closed port gives a
// refused connection (refusedUrl).
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace gv::test {

class LoopbackHttpServer {
 public:
  enum class Behaviour { Serve, NotFound, ServerError, Hang, CutShort };

  LoopbackHttpServer() {
    server_.set_keep_alive_max_count(1);
    server_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      answer(request, response);
    });
    // Listening from here on: a connection made before the thread accepts waits in the backlog.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // stop() is a no-op until the loop runs, so a test that ends at once would leave it
    // blocked in accept for ever.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackHttpServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  void put(const std::string& path, std::string body, std::string type = "text/plain",
           Behaviour behaviour = Behaviour::Serve) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path] = {std::move(body), std::move(type), behaviour};
  }
  void behave(const std::string& path, Behaviour behaviour) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_[path].behaviour = behaviour;
  }
  // Lets every hanging answer go out now, and later ones at once.
  void releaseHangs() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      hangsReleased_ = true;
    }
    released_.notify_all();
  }
  int hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  int port() const { return port_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::string url(const std::string& path) const { return base() + path; }

  // An address on a loopback port nobody listens on.
  static std::string refusedUrl(const std::string& path) {
    httplib::Server probe;
    const int port = probe.bind_to_any_port("127.0.0.1");
    std::thread serving([&probe] { probe.listen_after_bind(); });
    while (!probe.is_running()) std::this_thread::yield();
    probe.stop();  // closes the listening socket: the port now refuses connections
    serving.join();
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

 private:
  struct File {
    std::string body;
    std::string type = "text/plain";
    Behaviour behaviour = Behaviour::NotFound;
  };

  void answer(const httplib::Request& request, httplib::Response& response) {
    File file;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[request.path];
      auto it = files_.find(request.path);
      if (it != files_.end()) file = it->second;
    }
    switch (file.behaviour) {
      case Behaviour::Serve:
        response.set_content(file.body, file.type.c_str());
        return;
      case Behaviour::NotFound:
        response.status = 404;
        response.set_content("<html><body>not here</body></html>", "text/html");
        return;
      case Behaviour::ServerError:
        response.status = 500;
        response.set_content("<html><body>broken</body></html>", "text/html");
        return;
      case Behaviour::Hang: {
        // Silent until released or the server stops: longer than any client's time-out in a
        // test.
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait_for(lock, std::chrono::seconds(60),
                           [this] { return stopping_ || hangsReleased_; });
        response.status = 200;
        response.set_content(file.body, file.type.c_str());
        return;
      }
      case Behaviour::CutShort: {
        const std::string body = file.body;
        response.set_content_provider(
            body.size(), file.type, [body](size_t offset, size_t, httplib::DataSink& sink) {
              if (offset == 0) sink.write(body.data(), body.size() / 2);
              return false;  // the connection closes with half the promised body sent
            });
        return;
      }
    }
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool stopping_ = false;
  bool hangsReleased_ = false;
  std::map<std::string, File> files_;
  std::map<std::string, int> hits_;
};

}  // namespace gv::test
