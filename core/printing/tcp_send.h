#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

namespace tw {

// What a network printer said to a question.
struct PrinterReply {
  enum class Outcome {
    Unreachable,  // no connection within the connect limit; `unreachable` says so
    Silent,       // connected, but not a byte came back in time
    Answered      // `bytes` holds what came back
  };
  Outcome outcome = Outcome::Silent;
  std::string bytes;
  Error unreachable;
};

// Asks a network printer something over a fresh TCP connection (connected as sendTCP does)
// and reads its reply until `whole` says it is complete, the printer closes, 4 KiB arrived
// or `readLimit` has passed since the question went out.
PrinterReply askTCP(const std::string& name, const std::string& host, int64_t port,
                    std::string_view question, const std::function<bool(std::string_view)>& whole,
                    std::chrono::milliseconds readLimit);

}  // namespace tw
