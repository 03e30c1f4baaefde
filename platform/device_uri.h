#pragma once

#include <string>
#include <string_view>

namespace tw {

// A printer's device address with any "user:password@" part removed: device addresses
// can carry credentials, and the printer list is shown to web pages.
std::string withoutCredentials(std::string_view uri);

}  // namespace tw
