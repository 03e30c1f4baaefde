/*
 * Dispatches each request to the first route, in the order added, whose path and method both match
 * exactly. On the way it collects the methods of routes that match only by path. Those methods
 * become the Allow header of a 405 reply; no match at all gives 404.
 */
#include "core/agent/router.h"

#include <algorithm>

#include "core/agent/reply.h"

namespace tw {

Router& Router::add(std::string method, std::string path, Handler handler) {
  routes_.push_back({std::move(method), std::move(path), std::move(handler)});
  return *this;
}

void Router::operator()(const Request& req, Response& res) const {
  std::string_view path = req.path();
  std::string_view method = req.method;
  // HEAD runs the GET handler; the server leaves the body out of a HEAD reply.
  if (method == "HEAD") method = "GET";
  std::vector<std::string> allowed;
  for (const Route& route : routes_) {
    if (route.path != path) continue;
    if (route.method == method) {
      route.handler(req, res);
      return;
    }
    allowed.push_back(route.method);
    // A GET route answers HEAD too, so HEAD is advertised along with it.
    if (route.method == "GET") allowed.push_back("HEAD");
  }
  if (allowed.empty()) {
    writeText(res, 404, "404 page not found");
    return;
  }
  // Sorted so the header does not depend on the order of adding: /v1/network with POST and DELETE
  // gives "Allow: DELETE, POST".
  std::sort(allowed.begin(), allowed.end());
  std::string allow;
  for (const std::string& m : allowed) allow += (allow.empty() ? "" : ", ") + m;
  res.setHeader("Allow", allow);
  writeText(res, 405, "Method Not Allowed");
}

}  // namespace tw
