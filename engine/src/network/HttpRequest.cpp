/*
 * Creates autoreleased requests; a caller who keeps one must retain it.
 */
#include "gv/network/HttpRequest.h"

namespace gv {

HttpRequest* HttpRequest::create() { return createAutoreleased<HttpRequest>(); }

}  // namespace gv
