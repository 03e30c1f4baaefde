/*
 * Replaces each percent verb in order with the next prepared argument text, whatever its letter
 * is.
 */
#include "core/base/format.h"

namespace tw::format_detail {

std::string apply(std::string_view format, const std::string* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A lone '%' at the very end is copied as it is.
    if (c != '%' || i + 1 == format.size()) {
      out += c;
      continue;
    }
    char verb = format[++i];
    if (verb == '%') {
      out += '%';
    } else if (next < count) {
      out += args[next++];
    } else {
      // Arguments beyond the verbs are ignored, and verbs beyond the arguments are marked like
      // this.
      out += "%!";
      out += verb;
      out += "(MISSING)";
    }
  }
  return out;
}

}  // namespace tw::format_detail
