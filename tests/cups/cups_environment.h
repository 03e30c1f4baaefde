#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/agent/agent.h"
#include "core/agent/start.h"
#include "tests/support/cups_sandbox.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fake_system.h"
#include "tests/support/http_client.h"

namespace tw::test {

// One private scheduler and its printers for the whole binary: queues take a second each
// to create.
struct CupsEnvironment {
  FakePrinter rawPrinter, zplPrinter, zpl300Printer, eplPrinter, namedPrinter, credsPrinter;
  CupsSandbox cups;
  bool ready = false;

  CupsEnvironment();
  static CupsEnvironment& get();
};

// The agent's service on a free port, with the real CUPS spooler and driver.
class CupsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  HttpReply post(const std::string& target, const std::string& body);
  CupsEnvironment& env() { return CupsEnvironment::get(); }

  FakeSystem system;
  std::unique_ptr<Agent> agent;
  std::unique_ptr<AgentService> service;
};

}  // namespace tw::test
