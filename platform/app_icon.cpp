#include "platform/app_icon.h"

#include <cstddef>

extern const unsigned char kAppIcon[];
extern const std::size_t kAppIconSize;

namespace tw {

std::string_view appIcon() {
  return std::string_view(reinterpret_cast<const char*>(kAppIcon), kAppIconSize);
}

}  // namespace tw
