#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

class PictureDriver;

// Prints PNG pictures through the installed printer's driver at the label size: one page
// per picture, copy by copy, each picture stretched to exactly the label and placed at the
// paper's corner. Every page is decoded afresh, so memory does not grow with the pages.
// A failure part-way aborts the whole document.
Error sysPrintImages(PictureDriver& driver, const std::string& printer,
                     const std::vector<std::string>& pictures, int64_t copies,
                     const std::string& title, double widthMM, double heightMM);

}  // namespace tw
