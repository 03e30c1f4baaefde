#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

struct Agent;

// Prints PNG pictures at the label size through the installed printer's driver, one page
// per picture, copy by copy.
Error sysPrintImages(Agent& agent, const std::string& printer,
                     const std::vector<std::string>& pictures, int64_t copies,
                     const std::string& title, double widthMM, double heightMM);

}  // namespace tw
