#include "cmd/tagwright/install.h"

#include "platform/system.h"

namespace tw {

bool SelfInstall(System&, const std::string&, const std::string&) {
  // The per-user install (copy, shortcut, hand-over) comes with the desktop window; until
  // then every start runs from where it is.
  return false;
}

void Uninstall(System& system, const std::string&) {
  (void)system.setAutoStart(false);
}

}  // namespace tw
