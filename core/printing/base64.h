#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// Decodes standard base64 (the RFC 4648 alphabet with "=" padding, which is required) in
// place: `data` is left holding the decoded bytes. Carriage returns and line feeds anywhere
// are skipped; nothing else is tolerated. On failure gives the offset, counted from 0 in
// the original text, at which decoding failed, and `data` holds no useful bytes.
std::optional<size_t> decodeBase64InPlace(std::string& data);

// Standard base64 with padding.
std::string encodeBase64(std::string_view bytes);

}  // namespace tw
