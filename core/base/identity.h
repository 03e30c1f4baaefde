#pragma once

#include <string>

#include "build_settings.h"

namespace tw {

inline constexpr const char* AgentName = "Tagwright Print Agent";
inline constexpr const char* AgentVersion = "1.2.0";
inline constexpr int AgentPort = 41951;
inline constexpr const char* AgentAddress = "127.0.0.1";
// The agent page's address.
inline const std::string StatusURL = "http://127.0.0.1:" + std::to_string(AgentPort) + "/";

// The web service's pages, admitted by the request guard.
inline constexpr const char* allowedOrigins[] = {build::kWebOrigin, build::kWebOriginWww,
                                                 build::kWebOriginSecond};
// The relay queue's default base address: the web service's production origin.
inline constexpr const char* defaultServer = build::kWebOrigin;

}  // namespace tw
