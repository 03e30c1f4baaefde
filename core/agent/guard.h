#pragma once

#include <string_view>

#include "core/agent/http.h"

namespace tw {

// Admits a Host header that names the loopback host: 127.0.0.1, localhost, ::1 (with or
// without brackets), on any port. Nothing else, so a page reached through a foreign name
// (DNS rebinding) cannot talk to the agent.
bool hostOK(std::string_view host);

// Admits no origin (local programs), the web service's pages, and plain-http pages served
// from the loopback address or localhost.
bool originOK(std::string_view origin);

// Puts the request guard in front of `next`: host and origin checks, CORS headers and
// preflights, and the X-Tagwright header that every request but GET must carry.
Handler guard(Handler next);

}  // namespace tw
