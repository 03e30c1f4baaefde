#include "core/printing/picture_printing.h"

namespace tw {

Error sysPrintImages(Agent&, const std::string&, const std::vector<std::string>&, int64_t,
                     const std::string&, double, double) {
  return Error("picture printing is not available in this build");
}

}  // namespace tw
