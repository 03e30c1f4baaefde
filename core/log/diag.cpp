/*
 * Builds the whole line, line feed included, before a single fwrite, then flushes so it appears at
 * once.
 */
#include "core/log/diag.h"

#include <cstdio>
#include <string>

#include "core/base/clock.h"

namespace tw {

void Diag(std::string_view message) {
  std::string line = dateTimeText(toLocal(std::chrono::system_clock::now()));
  line += ' ';
  line.append(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace tw
