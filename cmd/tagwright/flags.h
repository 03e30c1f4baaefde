#pragma once

#include <string>
#include <vector>

namespace tw {

// The command line's three boolean flags.
struct Flags {
  bool portable = false;
  bool uninstall = false;
  bool background = false;
};

// What parsing decided: run with the flags, or end at once with `exitCode` after writing
// `message` to standard error.
struct ParsedFlags {
  Flags flags;
  bool exit = false;
  int exitCode = 0;
  std::string message;
};

// Parses args[1..] in the usual single-or-double-dash style: -flag, --flag, -flag=value.
// Parsing stops at the first argument that is not a flag, or after a lone "--". An unknown
// flag or a bad value ends with status 2, -h/-help/--help with status 0, each with the
// usage text.
ParsedFlags parseFlags(const std::vector<std::string>& args);

}  // namespace tw
