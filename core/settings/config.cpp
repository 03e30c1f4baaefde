/*
 * Sets out how the settings Config is turned into JSON. encodeConfig writes an indented object
 * with the network printers first, then the station and server members, in a fixed order. The
 * Describe specialisations map the same members to the same keys through static member tables
 * built once on first use.
 */
#include "core/settings/config.h"

#include "core/json/writer.h"

namespace tw {

std::string encodeConfig(const Config& c) {
  // Indented output, unlike a single compact line.
  json::Writer w(json::Writer::Style::Indented);
  w.beginObject().key("netPrinters").beginArray();
  for (const NetPrinter& p : c.NetPrinters) {
    // Each network printer is written as its own object holding name, host and port.
    w.beginObject().member("name", p.Name).member("host", p.Host).member("port", p.Port);
    w.endObject();
  }
  w.endArray();
  // These members follow the array inside the same outer object. endObject closes that outer
  // object.
  w.member("stationToken", c.StationToken)
      .member("stationPrinter", c.StationPrinter)
      .member("stationOn", c.StationOn)
      .member("server", c.Server)
      .member("autoStartSet", c.AutoStartSet)
      .endObject();
  return w.take();
}

}  // namespace tw

namespace tw::json {

// The table and the TypeInfo are function-local statics, built on the first call and shared by
// every later one.
const TypeInfo& Describe<NetPrinter>::type() {
  static const MemberInfo members[] = {
      member<&NetPrinter::Name>("name"),
      member<&NetPrinter::Host>("host"),
      member<&NetPrinter::Port>("port"),
  };
  static const TypeInfo info = objectType(members);
  return info;
}

// Lists the same keys as encodeConfig, with netPrinters described through Describe<NetPrinter>.
const TypeInfo& Describe<Config>::type() {
  static const MemberInfo members[] = {
      member<&Config::NetPrinters>("netPrinters"),
      member<&Config::StationToken>("stationToken"),
      member<&Config::StationPrinter>("stationPrinter"),
      member<&Config::StationOn>("stationOn"),
      member<&Config::Server>("server"),
      member<&Config::AutoStartSet>("autoStartSet"),
  };
  static const TypeInfo info = objectType(members);
  return info;
}

}  // namespace tw::json
