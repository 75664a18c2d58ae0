/*
 * Decides whether a URL may be fetched: https passes, and http passes only for a loopback host or
 * while the process-wide cleartext setting is on.
 */
#include "gv/network/AddressPolicy.h"

#include <arpa/inet.h>

#include "UrlParts.h"

namespace gv {

namespace {

bool cleartextAllowed = false;

}  // namespace

void AddressPolicy::setCleartextAllowed(bool allowed) { cleartextAllowed = allowed; }
bool AddressPolicy::isCleartextAllowed() { return cleartextAllowed; }

bool AddressPolicy::isLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  std::string bare = host;
  // inet_pton takes no brackets, so "[::1]" is cut to "::1".
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
    bare = bare.substr(1, bare.size() - 2);
  in6_addr v6{};
  return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool AddressPolicy::permits(const std::string& url, std::string* why) {
  // Writes the reason only if the caller asked for one; a permitted address leaves it untouched.
  auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  UrlParts parts;
  // No guessing: an address without a scheme is not an address.
  if (!parseUrl(url, parts)) return refuse("not an absolute address");
  if (parts.scheme == "https") return true;
  if (parts.scheme != "http") return refuse("only http and https addresses are fetched");
  if (cleartextAllowed || isLoopbackHost(parts.host)) return true;
  return refuse("plain http is allowed only for a loopback host");
}

}  // namespace gv
