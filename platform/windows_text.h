#pragma once

// Text and error helpers for the Windows files of the platform layer.
#include <windows.h>

#include <string>
#include <string_view>

namespace tw::win {

// UTF-8 to NUL-terminated UTF-16. A name holding a NUL cannot be passed to Windows: it
// yields `ok` false.
std::wstring u16(std::string_view utf8, bool* ok = nullptr);
// UTF-16 up to its first NUL, to UTF-8.
std::string u8(const wchar_t* utf16);
// The system's message text for an error code, without the trailing line break.
std::string systemMessage(DWORD code);

}  // namespace tw::win
