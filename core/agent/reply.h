#pragma once

#include <string>
#include <string_view>

#include "core/agent/http.h"
#include "core/base/error.h"

namespace tw {

// A JSON reply: `json` is the encoded value; a line feed is added after it.
void writeJSON(Response& res, int status, std::string json);
// The error reply {"error": text}.
void fail(Response& res, int status, const Error& error);
void fail(Response& res, int status, std::string_view text);
// {"ok":true}
void writeOK(Response& res);
// The plain-text replies of the guard and the router: the message and a line feed.
void writeText(Response& res, int status, std::string_view message);

}  // namespace tw
