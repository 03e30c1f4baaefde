#pragma once

#include <string>

namespace tw::test {

// Standard base64 with padding; `lineLength` > 0 ends every line with `lineEnd`.
std::string base64Encode(const std::string& bytes, size_t lineLength = 0,
                         const std::string& lineEnd = "\r\n");

}  // namespace tw::test
