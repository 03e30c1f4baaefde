#pragma once

#include <chrono>
#include <cstdint>

namespace tw {

// Who holds the agent's port when this process could not bind it.
enum class PortHolder {
  Agent,         // a Tagwright Print Agent answers GET /v1/info
  OtherProgram,  // something answers, and it is not a Tagwright Print Agent
  NoAnswer,      // nothing answered in time
};

// Asks whoever holds 127.0.0.1:port for GET /v1/info, waiting at most `limit`.
PortHolder askPortHolder(uint16_t port, std::chrono::milliseconds limit);

}  // namespace tw
