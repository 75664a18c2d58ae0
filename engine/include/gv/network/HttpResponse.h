// The answer to an HttpRequest, handed to its completion on the main thread. A request
// succeeded when the whole answer arrived with a 2xx status. When no whole answer came
// (refused, timed out, cut off, over the size limit) the status is 0, the body is empty
// and the error text says why; a partial body is never handed on.
#pragma once

#include <string>

#include "gv/base/Ref.h"
#include "gv/base/RefPtr.h"
#include "gv/network/HttpRequest.h"

namespace gv {

class HttpResponse : public Ref {
 public:
  HttpResponse(HttpRequest* request, long status, std::string body, std::string error);

  HttpRequest* getHttpRequest() const { return request_.get(); }
  long getResponseCode() const { return status_; }
  const std::string& getResponseData() const { return body_; }
  bool isSucceed() const { return status_ >= 200 && status_ < 300; }
  const std::string& getErrorBuffer() const { return error_; }

 private:
  RefPtr<HttpRequest> request_;
  long status_;
  std::string body_;
  std::string error_;
};

}  // namespace gv
