/*
 * Has curl's URL parser read an address and copies out its scheme and host; when the parser
 * refuses it, the result is false and parts stays untouched.
 */
#include <curl/curl.h>

#include <memory>

#include "UrlParts.h"

namespace gv {

namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct TextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Empty when the address lacks that part. curl allocates the text, so it must go back through
// curl_free.
std::string part(CURLU* url, CURLUPart which) {
  char* raw = nullptr;
  if (curl_url_get(url, which, &raw, 0) != CURLUE_OK) return "";
  std::unique_ptr<char, TextDeleter> text(raw);
  return text.get();
}

}  // namespace

bool parseUrl(const std::string& url, UrlParts& parts) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  // No guessing: an address without a scheme is not an address.
  if (!parsed || url.empty() ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return false;
  parts.scheme = part(parsed.get(), CURLUPART_SCHEME);
  parts.host = part(parsed.get(), CURLUPART_HOST);
  return true;
}

}  // namespace gv
