/*
 * Decides whether a URL may be fetched: https passes, http passes for a loopback host or when
 * cleartext is switched on, and the rest is refused with a reason. The switch is a plain global
 * without a lock, so set it on the thread that calls permits.
 */
#include "gv/network/AddressPolicy.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

namespace gv {

namespace {

bool cleartextAllowed = false;

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

std::string part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  // curl allocates the text and it must go back through curl_free, hence the deleter. A part the
  // URL lacks comes out as "".
  if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) return "";
  std::unique_ptr<char, TextDeleter> text(raw);
  return text.get();
}

}  // namespace

void AddressPolicy::setCleartextAllowed(bool allowed) { cleartextAllowed = allowed; }
bool AddressPolicy::isCleartextAllowed() { return cleartextAllowed; }

bool AddressPolicy::isLoopbackHost(const std::string& host) {
  if (host == "localhost") return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  std::string bare = host;
  // A URL writes an IPv6 host in brackets, which inet_pton rejects: "[::1]" becomes "::1".
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']')
    bare = bare.substr(1, bare.size() - 2);
  in6_addr v6{};
  return inet_pton(AF_INET6, bare.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

bool AddressPolicy::permits(const std::string& url, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why != nullptr) *why = reason;
    return false;
  };
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return refuse("out of memory");
  // No guessing: an address without a scheme is not an address.
  if (url.empty() || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return refuse("not an absolute address");
  const std::string scheme = part(parsed.get(), CURLUPART_SCHEME);
  if (scheme == "https") return true;
  if (scheme != "http") return refuse("only http and https addresses are fetched");
  if (cleartextAllowed || isLoopbackHost(part(parsed.get(), CURLUPART_HOST))) return true;
  return refuse("plain http is allowed only for a loopback host");
}

}  // namespace gv
