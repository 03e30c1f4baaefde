#pragma once

#include <string>
#include <string_view>

namespace tw {

struct Agent;

// The agent status record (GET /v1/info and the replies of the settings endpoints),
// encoded as JSON with its members in ascending key order.
std::string info(Agent& agent);

// The station's short public id: the first 6 bytes of SHA-256("tw-agent:" + code) in
// lower-case hex; "" for no code. The pairing code itself is a secret and never shown.
std::string stationID(std::string_view pairingCode);

}  // namespace tw
