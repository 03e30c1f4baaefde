#include "tests/cups/cups_environment.h"

#include "platform/picture_driver.h"
#include "platform/spooler.h"

namespace tw::test {

CupsEnvironment::CupsEnvironment() {
  if (!cups.running()) return;
  auto socketTo = [](const FakePrinter& p) {
    return "socket://user:secret@127.0.0.1:" + std::to_string(p.port());
  };
  ready =
      cups.addQueue("RawQ", rawPrinter.port(), {"-m", "raw"}) &&
      cups.addQueue("ZebraZPL", zplPrinter.port(), {"-m", "drv:///sample.drv/zebra.ppd"}) &&
      cups.addQueue("Zebra300", zpl300Printer.port(),
                    {"-m", "drv:///sample.drv/zebra.ppd", "-o", "Resolution=300dpi"}) &&
      cups.addQueue("ZebraEPL", eplPrinter.port(), {"-m", "drv:///sample.drv/zebraep2.ppd"}) &&
      cups.addQueue("\u00c9tiquettes-\u6807\u7b7e", namedPrinter.port(), {"-m", "raw"}) &&
      cups.run({"lpadmin", "-p", "Creds", "-E", "-v", socketTo(credsPrinter), "-m", "raw"}) == 0 &&
      cups.setDefault("ZebraZPL");
}

CupsEnvironment& CupsEnvironment::get() {
  static CupsEnvironment environment;  // stopped when the tests end
  return environment;
}

void CupsTest::SetUp() {
  ASSERT_TRUE(env().ready) << "the private CUPS scheduler did not start:\n" << env().cups.log();
  agent = std::make_unique<Agent>(system, realSpooler(), realPictureDriver());
  service = AgentService::start(*agent, "127.0.0.1", 0, HostMode::Desktop);
  ASSERT_TRUE(service);
}

HttpReply CupsTest::post(const std::string& target, const std::string& body) {
  return call(service->port(), "POST", target, body);
}

}  // namespace tw::test
