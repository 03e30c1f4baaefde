/*
 * Builds requests shaped like those from the agent's page, and reads or extends the agent's
 * network printer list, taking the settings lock for each read or change.
 */
#include "tests/support/agent_fixture.h"

namespace tw::test {

Request AgentFixture::request(const std::string& method, const std::string& target,
                              const std::string& body) {
  Request req;
  req.method = method;
  req.target = target;
  req.headers = {{"Host", "127.0.0.1:41951"}, {"X-Tagwright", "1"}};
  // Each call gives the body from its start, cut to at most `limit` bytes, and always reports
  // success.
  req.bodyReader = [body](std::string& out, size_t limit) {
    out = body.substr(0, limit);
    return ok();
  };
  return req;
}

std::vector<NetPrinter> AgentFixture::netPrinters() {
  CfgLock held = agent.settings.lock();
  return agent.settings.config(held).NetPrinters;
}

void AgentFixture::addNetPrinter(const NetPrinter& printer) {
  CfgLock held = agent.settings.lock();
  agent.settings.config(held).NetPrinters.push_back(printer);
}

}  // namespace tw::test
