// A relay queue on loopback for trying phone printing without the web service.
//
//   tagwright-relay [--port N] [FILE...]
//
// Each FILE becomes a phone job (its bytes sent as they are). More jobs can be queued
// while it runs:  curl --data-binary @label.zpl 'http://127.0.0.1:N/push?title=Box'
// Every hello, pull and done is printed as it arrives.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "core/agent/read_body.h"
#include "core/agent/server.h"
#include "core/json/writer.h"
#include "core/printing/base64.h"
#include "platform/system.h"

namespace {

struct QueuedJob {
  std::string id, title, prn;
};

// Guards jobs and nextId, which both main (through push) and the request handler touch.
std::mutex mutex;
std::deque<QueuedJob> jobs;
int nextId = 1;

// Ids count up from 1, so the first job is "job-1". Bytes are stored base64-encoded, and pull
// hands them out as the prn field in that form.
void push(const std::string& title, const std::string& bytes) {
  std::lock_guard lock(mutex);
  jobs.push_back({"job-" + std::to_string(nextId++), title, tw::encodeBase64(bytes)});
  std::printf("queued %s (%zu bytes)\n", title.c_str(), bytes.size());
  std::fflush(stdout);
}

void serve(const tw::Request& req, tw::Response& res) {
  std::string body;
  (void)tw::readBodyText(req, body);
  std::string path(req.path());
  res.setHeader("Content-Type", "application/json");
  // /push is answered before the logging below, so a push prints only push's own "queued" line.
  if (path == "/push") {
    std::string title = req.queryParam("title");
    push(title.empty() ? "Pushed job" : title, body);
    res.body = "{}";
    return;
  }
  // Logs the first six characters of X-Station. Bodies over 200 bytes are cut, so a 250-byte body
  // shows its first 200 bytes plus "...".
  std::printf("%s %s  X-Station: %.6s...  %s\n", req.method.c_str(), path.c_str(),
              std::string(req.header("X-Station")).c_str(),
              body.size() > 200 ? (body.substr(0, 200) + "...").c_str() : body.c_str());
  std::fflush(stdout);
  // Returns every queued job and then empties the queue, so each job goes out in one pull only;
  // the next pull gets {"jobs":[]}.
  if (path == "/api/queue/pull") {
    tw::json::Writer w;
    w.beginObject().key("jobs").beginArray();
    std::lock_guard lock(mutex);
    for (const QueuedJob& j : jobs) {
      w.beginObject().member("id", j.id).member("title", j.title).member("prn", j.prn).endObject();
    }
    jobs.clear();
    w.endArray().endObject();
    res.body = w.take();
  } else if (path == "/api/queue/hello" || path == "/api/queue/done") {
    res.body = "{}";
  } else {
    res.status = 404;
    res.body = R"({"error":"no such relay operation"})";
  }
}

}  // namespace

int main(int argc, char** argv) {
  uint16_t port = 8787;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A trailing "--port" with no value falls through and is read as a file name. The cast wraps
    // large values, e.g. 70000 becomes 4464.
    if (arg == "--port" && i + 1 < argc) {
      port = static_cast<uint16_t>(std::atoi(argv[++i]));
    } else {
      std::ifstream in(arg, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", arg.c_str());
        // Exits before any listening starts when a file is unreadable.
        return 2;
      }
      std::stringstream ss;
      ss << in.rdbuf();
      push(arg, ss.str());
    }
  }
  auto server = tw::HttpServer::bind("127.0.0.1", port);
  if (!server) {
    std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  server->serve(serve, nullptr);
  std::printf("relay queue on http://127.0.0.1:%d\n", port);
  std::fflush(stdout);
  // Blocks here while the server answers requests, until a stop is requested.
  tw::realSystem().waitForStopRequest();
  return 0;
}
