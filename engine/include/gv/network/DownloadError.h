// The downloader's error report: which unit of which batch failed, and how.
#pragma once

#include <string>

#include "gv/network/DownloadUnit.h"

namespace gv {

struct DownloadError {
  enum class Kind {
    Refused,     // the address is not one AddressPolicy lets us fetch
    Network,     // no whole answer: refused, timed out, cut off
    HttpStatus,  // an answer without a 2xx status
    Content,     // the body is not what the downloader was told to expect
    File,        // the destination could not be written
  };
  Kind kind = Kind::Network;
  long httpStatus = 0;
  std::string message;
  DownloadUnit unit;
  std::string batchId;
};

}  // namespace gv
