#pragma once

#include <string_view>

namespace tw {

// Writes one line to standard error with the local date and time in front
// ("2006/01/02 15:04:05 message"), in a single write so lines from tasks never mix.
void Diag(std::string_view message);

}  // namespace tw
