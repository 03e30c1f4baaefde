/*
 * Parses the command line against one table of boolean flags. Each entry ties a name and a usage
 * line to a member pointer into Flags, so the usage text and the lookup come from the same rows.
 * parseFlags walks the arguments and finds each name in the table. It then either sets that member
 * or returns at once through failWith, which appends the usage text.
 */
#include "cmd/tagwright/flags.h"

#include <string_view>

namespace tw {

namespace {

struct FlagInfo {
  const char* name;
  const char* usage;
  // A pointer to a bool member of Flags. parseFlags writes the chosen flag through it.
  bool Flags::*field;
};

// In name order, as the usage text lists them.
constexpr FlagInfo kFlags[] = {
    {"background", "start without opening the window (used by the sign-in start)",
     &Flags::background},
    {"portable", "run from where it is, without installing", &Flags::portable},
    {"uninstall", "remove the Start-menu shortcut", &Flags::uninstall},
};

std::string usage(const std::string& program) {
  std::string text = "Usage of " + program + ":\n";
  for (const FlagInfo& f : kFlags) {
    text += std::string("  -") + f.name + "\n    \t" + f.usage + "\n";
  }
  return text;
}

bool parseBool(std::string_view v, bool* out) {
  for (std::string_view t : {"1", "t", "T", "true", "TRUE", "True"}) {
    // Only these spellings are accepted. A value such as "yes" makes parseBool return false, and
    // the flag becomes an error.
    if (v == t) return *out = true, true;
  }
  for (std::string_view f : {"0", "f", "F", "false", "FALSE", "False"}) {
    if (v == f) return *out = false, true;
  }
  return false;
}

ParsedFlags failWith(const std::string& program, int code, const std::string& message) {
  ParsedFlags result;
  result.exit = true;
  result.exitCode = code;
  // An empty message, as for help, leaves only the usage text. Otherwise the message is put on its
  // own line before it.
  result.message = (message.empty() ? "" : message + "\n") + usage(program);
  return result;
}

}  // namespace

ParsedFlags parseFlags(const std::vector<std::string>& args) {
  std::string program = args.empty() ? "tagwright" : args[0];
  ParsedFlags result;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // "-" alone or any argument without a leading dash, such as "extra", ends parsing and leaves
    // the rest unread.
    if (arg.size() < 2 || arg[0] != '-') break;
    size_t dashes = 1;
    if (arg[1] == '-') {
      dashes = 2;
      if (arg.size() == 2) break;  // "--" ends the flags
    }
    std::string_view body = std::string_view(arg).substr(dashes);
    // After the dashes, "---portable" leaves "-portable" and "-=x" leaves "=x". Both are refused
    // here.
    if (body.empty() || body[0] == '-' || body[0] == '=') {
      return failWith(program, 2, "bad flag syntax: " + arg);
    }
    size_t eq = body.find('=');
    std::string name(body.substr(0, eq));
    bool hasValue = eq != std::string_view::npos;
    std::string value = hasValue ? std::string(body.substr(eq + 1)) : "";

    const FlagInfo* flag = nullptr;
    for (const FlagInfo& f : kFlags) {
      if (name == f.name) flag = &f;
    }
    if (!flag) {
      // help and h are not in the table, so the usage text never lists them. They end parsing with
      // status 0 even after other flags.
      if (name == "help" || name == "h") return failWith(program, 0, "");
      return failWith(program, 2, "flag provided but not defined: -" + name);
    }
    bool on = true;
    if (hasValue && !parseBool(value, &on)) {
      return failWith(program, 2,
                      "invalid boolean value \"" + value + "\" for -" + name + ": parse error");
    }
    // A flag without a value is true. A later repeat of the same flag overwrites the earlier
    // value.
    result.flags.*(flag->field) = on;
  }
  return result;
}

}  // namespace tw
