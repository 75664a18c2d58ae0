#include <emscripten.h>
#include <stdlib.h>

#include "UrlParts.h"

namespace gv {

namespace {

// The browser's reading of the address: "scheme host", or nothing for a relative or bad one.
EM_JS(char*, readUrl, (const char* text), {
  let parts = "";
  try {
    const url = new URL(UTF8ToString(text));
    // The protocol always ends in its colon.
    parts = url.protocol.slice(0, -1).toLowerCase() + " " + url.hostname;
  } catch (error) {
    return 0;
  }
  const bytes = lengthBytesUTF8(parts) + 1;
  const at = _malloc(bytes);
  stringToUTF8(parts, at, bytes);
  return at;
});

}  // namespace

bool parseUrl(const std::string& url, UrlParts& parts) {
  if (url.empty()) return false;
  char* read = readUrl(url.c_str());
  if (read == nullptr) return false;
  const std::string text = read;
  free(read);  // NOLINT(cppcoreguidelines-no-malloc): made by the page's _malloc
  const size_t space = text.find(' ');
  parts.scheme = text.substr(0, space);
  parts.host = space == std::string::npos ? "" : text.substr(space + 1);
  return true;
}

}  // namespace gv
