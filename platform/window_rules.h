#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Rules the desktop window keeps whatever web view draws it; written once here so that
// each system's window applies the same ones.

// Plain http reaches the loopback agent only: "http://127.0.0.1" or "http://localhost",
// an optional port of digits, then "/". User-info, another host, an empty port: blocked.
// Addresses of every other scheme are not this rule's business and pass.
bool plainHttpAllowed(std::string_view url);

// "scheme://host[:port]" of an address, lower case, without user-info or the scheme's
// default port; empty when it has none (about:blank, data:).
std::string originOf(std::string_view url);

// What the web view may be asked for. Only local network access (a public page calling
// the loopback agent) is decided here; every other kind keeps the web view's own handling.
enum class PermissionKind { LocalNetworkAccess, Other };
enum class PermissionAnswer { Allow, Deny, AsTheWebViewWould };
PermissionAnswer decidePermission(std::string_view requestingUrl, PermissionKind kind,
                                  const std::vector<std::string>& webOrigins);

// Device-independent pixels (96 per inch) to the pixels of a monitor of `dpi`, and back;
// rounded to the nearest.
int64_t pixelsFromDip(int64_t dip, unsigned dpi);
int64_t dipFromPixels(int64_t pixels, unsigned dpi);

}  // namespace tw
