#include "platform/winspool_windows.h"

#include <gtest/gtest.h>

namespace tw::win {
namespace {

TEST(WindowsPrinterStatus, StatusBitsAreNamedAsTheSchedulerNamesThem) {
  struct Case {
    DWORD status;
    bool paused, printing;
    std::vector<std::string> reasons;
  } cases[] = {
      {0, false, false, {}},
      {PRINTER_STATUS_PAUSED, true, false, {"paused"}},
      {PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_DOOR_OPEN,
       false,
       false,
       {"media-empty-error", "door-open-error"}},
      {PRINTER_STATUS_PRINTING, false, true, {}},
      {PRINTER_STATUS_BUSY | PRINTER_STATUS_TONER_LOW, false, true, {"toner-low-warning"}},
      {PRINTER_STATUS_OFFLINE | PRINTER_STATUS_NOT_AVAILABLE, false, false, {"offline-report"}},
      {PRINTER_STATUS_ERROR | PRINTER_STATUS_USER_INTERVENTION, false, false, {"other-error"}},
  };
  for (const Case& c : cases) {
    QueueConditionParts parts = conditionFromStatus(c.status);
    EXPECT_EQ(parts.paused, c.paused) << c.status;
    EXPECT_EQ(parts.printing, c.printing) << c.status;
    EXPECT_EQ(parts.reasons, c.reasons) << c.status;
  }
}

}  // namespace
}  // namespace tw::win
