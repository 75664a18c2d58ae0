// gv_promoserve: serves a folder of promotion data on 127.0.0.1, so the promotion variants
// of the exit dialog and the menu can be played: gv_player --promo-url http://127.0.0.1:PORT.
// In .txt and .xml files "{{server}}" becomes the server's own address, so the sample's
// picture addresses point back at it whatever the port.
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifndef GV_PROMO_SAMPLE_DIR
#define GV_PROMO_SAMPLE_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: gv_promoserve [--root DIR] [--port N]\n"
    "  --root DIR  the folder to serve (default: the build's sample promotion data)\n"
    "  --port N    the port on 127.0.0.1 (default 8123; 0 picks a free one)\n";

// The match is case-sensitive, and an extension other than these two is sent as plain text.
std::string contentType(const fs::path& path) {
  const std::string extension = path.extension().string();
  if (extension == ".png") return "image/png";
  if (extension == ".xml") return "text/xml";
  return "text/plain";
}

// The file under `root` that `requestPath` names, or empty when it names none (or leaves
// the folder).
fs::path resolve(const fs::path& root, const std::string& requestPath) {
  std::error_code error;
  // relative_path drops the leading slash, since joining an absolute path would replace root
  // altogether. Canonicalising then resolves ".." and symbolic links before the containment check.
  fs::path candidate = fs::weakly_canonical(root / fs::path(requestPath).relative_path(), error);
  if (error) return {};
  // Compares whole path components, so root must be canonical too, as main makes it. With root
  // /srv/promo, a request for /../promo2/a.txt becomes /srv/promo2/a.txt; the comparison stops at
  // promo against promo2, short of root's end, and the file is refused.
  const auto [rootEnd, unused] =
      std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  if (rootEnd != root.end() || !fs::is_regular_file(candidate, error)) return {};
  return candidate;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The search resumes after the inserted text, so a replacement that contains the token is not
// expanded again. The token must not be empty, or the loop would never end.
void replaceAll(std::string& text, const std::string& token, const std::string& with) {
  for (size_t at = text.find(token); at != std::string::npos;
       at = text.find(token, at + with.size()))
    text.replace(at, token.size(), with);
}

}  // namespace

int main(int argc, char** argv) {
  std::string root = GV_PROMO_SAMPLE_DIR;
  int port = 8123;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--root" || arg == "--port") && i + 1 < argc) {
      const std::string value = argv[++i];
      if (arg == "--root") {
        root = value;
      } else {
        char* end = nullptr;
        const long number = std::strtol(value.c_str(), &end, 10);
        if (end == value.c_str() || *end != '\0' || number < 0 || number > 65535) {
          std::fprintf(stderr, "gv_promoserve: --port: not a port: %s\n%s", value.c_str(), kUsage);
          return 2;
        }
        port = int(number);
      }
    } else {
      std::fprintf(stderr, "gv_promoserve: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  std::error_code error;
  const fs::path folder = fs::canonical(root, error);
  if (error || !fs::is_directory(folder)) {
    std::fprintf(stderr, "gv_promoserve: no folder to serve at %s\n", root.c_str());
    return 1;
  }

  httplib::Server server;
  std::string self;
  server.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
    const fs::path file = resolve(folder, request.path);
    if (file.empty()) {
      response.status = 404;
      response.set_content("not found\n", "text/plain");
    } else {
      std::string body = readFile(file);
      const std::string extension = file.extension().string();
      if (extension == ".txt" || extension == ".xml") replaceAll(body, "{{server}}", self);
      response.set_content(body, contentType(file).c_str());
      // A public, read-only feed: a game served from another origin (the browser build) may read
      // it.
      response.set_header("Access-Control-Allow-Origin", "*");
    }
    std::printf("%d %s\n", response.status, request.path.c_str());
    std::fflush(stdout);
  });
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1")
                              : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound < 0) {
    std::fprintf(stderr, "gv_promoserve: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  self = "http://127.0.0.1:" + std::to_string(bound);
  std::printf("gv_promoserve: serving %s at %s\n  play it: gv_player --promo-url %s\n",
              folder.c_str(), self.c_str(), self.c_str());
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
