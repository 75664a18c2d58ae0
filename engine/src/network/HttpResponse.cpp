/*
 * Stores one finished exchange, moving the body and error text in.
 */
#include "gv/network/HttpResponse.h"

namespace gv {

HttpResponse::HttpResponse(HttpRequest* request, long status, std::string body, std::string error)
    : request_(request), status_(status), body_(std::move(body)), error_(std::move(error)) {}

}  // namespace gv
