#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "core/base/error.h"
#include "core/printing/payload.h"

namespace tw {

// The write deadline for a payload: 30 s plus one more for every whole 50,000 bytes.
std::chrono::seconds writeDeadline(uint64_t payloadBytes);

// Delivers the payload to a network printer over a fresh TCP connection: 6 s to connect,
// name resolution included; the write deadline above; nothing is read from the printer and
// nothing is sent but the payload; the connection is closed right after the last byte.
// `name` serves only the messages.
Error sendTCP(const std::string& name, const std::string& host, int64_t port,
              const RawPayload& payload);

// The same with the write deadline given (tests use a short one).
Error sendTCPWithin(const std::string& name, const std::string& host, int64_t port,
                    const RawPayload& payload, std::chrono::milliseconds deadline);

}  // namespace tw
