// Which addresses the HTTP client and the downloader may fetch: https always; http only
// from a loopback host (localhost, 127.0.0.0/8, ::1) unless cleartext is allowed outright;
// no other scheme. Callers check an address themselves to skip it with their own log line;
// the client and the downloader check again and fail a refused address.
#pragma once

#include <string>

namespace gv {

class AddressPolicy {
 public:
  // Main thread. Off by default.
  static void setCleartextAllowed(bool allowed);
  static bool isCleartextAllowed();

  // True when `url` may be fetched; otherwise `why` (if given) says what is wrong with it.
  static bool permits(const std::string& url, std::string* why = nullptr);
  static bool isLoopbackHost(const std::string& host);
};

}  // namespace gv
