#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/decoder.h"

namespace tw {

// One saved network label printer, reached over TCP.
struct NetPrinter {
  std::string Name;
  std::string Host;
  int64_t Port = 0;

  bool operator==(const NetPrinter&) const = default;
};

// The agent's settings, saved as config.json.
struct Config {
  std::vector<NetPrinter> NetPrinters;
  std::string StationToken;    // phone-printing pairing code; empty when not paired
  std::string StationPrinter;  // printer for phone jobs
  bool StationOn = false;
  std::string Server;         // web service origin the relay queue is called on
  bool AutoStartSet = false;  // kept as found: read, written back, survives a reset

  bool operator==(const Config&) const = default;
};

// config.json's text: indented by two blanks, members in declared order, no final line feed.
std::string encodeConfig(const Config& config);

}  // namespace tw

namespace tw::json {
template <>
struct Describe<NetPrinter> {
  static const TypeInfo& type();
};
template <>
struct Describe<Config> {
  static const TypeInfo& type();
};
}  // namespace tw::json
