// An absolute address's scheme and host, as the platform's own parser reads them (curl's
// on the desktop, the browser's in the page), so the address policy judges what the
// fetch will reach.
#pragma once

#include <string>

namespace gv {

struct UrlParts {
  std::string scheme;  // lower case, without the colon
  std::string host;    // as written; IPv6 in brackets
};

// False for anything that is not an absolute address.
bool parseUrl(const std::string& url, UrlParts& parts);

}  // namespace gv
