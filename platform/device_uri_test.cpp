#include "platform/device_uri.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(DeviceUri, CredentialsAreRemoved) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"socket://10.0.0.7:9100", "socket://10.0.0.7:9100"},
      {"smb://user:secret@server/queue", "smb://server/queue"},
      {"ipp://a%40b:p@ss@host:631/printers/x", "ipp://host:631/printers/x"},
      {"lpd://only-user@host/q?x=a@b", "lpd://host/q?x=a@b"},
      {"usb://Zebra/ZD420?serial=1", "usb://Zebra/ZD420?serial=1"},
      {"file:///dev/null", "file:///dev/null"},
      {"parallel:/dev/lp0", "parallel:/dev/lp0"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutCredentials(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace tw
