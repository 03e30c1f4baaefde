#pragma once

#include <string>
#include <vector>

#include "core/agent/http.h"

namespace tw {

// Routes by exact path and method. A GET route also answers HEAD. Unknown paths get
// 404 "404 page not found"; a known path with another method gets 405 with an Allow
// header listing the path's methods.
class Router {
 public:
  Router& add(std::string method, std::string path, Handler handler);
  void operator()(const Request& req, Response& res) const;

 private:
  struct Route {
    std::string method, path;
    Handler handler;
  };
  std::vector<Route> routes_;
};

}  // namespace tw
