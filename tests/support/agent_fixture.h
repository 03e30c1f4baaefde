#pragma once

#include <string>

#include "core/agent/agent.h"
#include "core/agent/http.h"
#include "tests/support/fake_picture_driver.h"
#include "tests/support/fake_spooler.h"
#include "tests/support/fake_system.h"

namespace tw::test {

// An agent on fakes, with its settings loaded, for calling handlers directly.
struct AgentFixture {
  AgentFixture() { agent.settings.loadConfig(); }

  // A request as the agent's page sends it, with `body` as its JSON body.
  static Request request(const std::string& method, const std::string& target,
                         const std::string& body = "");

  std::vector<NetPrinter> netPrinters();
  void addNetPrinter(const NetPrinter& printer);

  FakeSystem system;
  FakeSpooler spooler;
  FakePictureDriver driver;
  Agent agent{system, spooler, driver};
};

}  // namespace tw::test
