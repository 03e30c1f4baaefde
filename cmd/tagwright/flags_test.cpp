/*
 * Checks parseFlags with two tables of cases. The first holds argument lists that must parse and
 * set the three flags as given. The second holds lists that must end with an exit code and a
 * message followed by the whole usage text. Each case goes through parse, which puts a fixed
 * program name in front, so the expected usage text can be written out exactly.
 */
#include "cmd/tagwright/flags.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// The usage text for program /bin/tw, in the table's order. Every error and help case must end
// with it byte for byte.
const char kUsage[] =
    "Usage of /bin/tw:\n"
    "  -background\n"
    "    \tstart without opening the window (used by the sign-in start)\n"
    "  -portable\n"
    "    \trun from where it is, without installing\n"
    "  -uninstall\n"
    "    \tremove the Start-menu shortcut\n";

// args is taken by value, so the program name can be inserted without touching the case's own
// list.
ParsedFlags parse(std::vector<std::string> args) {
  args.insert(args.begin(), "/bin/tw");
  return parseFlags(args);
}

TEST(Flags, AcceptedForms) {
  struct Case {
    std::vector<std::string> args;
    bool portable, uninstall, background;
  } cases[] = {
      {{}, false, false, false},
      {{"-portable"}, true, false, false},
      {{"--portable"}, true, false, false},
      {{"-uninstall=false"}, false, false, false},
      {{"-uninstall=1", "-portable=T"}, true, true, false},
      {{"-background"}, false, false, true},
      {{"-portable", "false"}, true, false, false},    // a separate value is not the flag's
      {{"extra", "-uninstall"}, false, false, false},  // the first non-flag stops parsing
      {{"--", "-uninstall"}, false, false, false},     // so does a lone --
      {{"-", "-uninstall"}, false, false, false},      // "-" alone is not a flag
      {{"-portable", "--", "-nonsense"}, true, false, false},
  };
  for (const Case& c : cases) {
    ParsedFlags p = parse(c.args);
    // The first case that unexpectedly exits stops the test and prints the message that explains
    // why.
    ASSERT_FALSE(p.exit) << p.message;
    EXPECT_EQ(p.flags.portable, c.portable);
    EXPECT_EQ(p.flags.uninstall, c.uninstall);
    EXPECT_EQ(p.flags.background, c.background);
  }
}

TEST(Flags, ErrorsAndHelpEndWithUsage) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {{"-nonsense"}, 2, "flag provided but not defined: -nonsense\n"},
      {{"--nonsense=1", "-uninstall"}, 2, "flag provided but not defined: -nonsense\n"},
      {{"-portable=maybe"}, 2, "invalid boolean value \"maybe\" for -portable: parse error\n"},
      {{"---portable"}, 2, "bad flag syntax: ---portable\n"},
      {{"-=x"}, 2, "bad flag syntax: -=x\n"},
      {{"-h"}, 0, ""},
      {{"-help"}, 0, ""},
      {{"--help"}, 0, ""},
      {{"-portable", "-h", "-nonsense"}, 0, ""},
  };
  for (const Case& c : cases) {
    ParsedFlags p = parse(c.args);
    // Every error case has at least one argument, so c.args[0] can name the failing case.
    ASSERT_TRUE(p.exit) << c.args[0];
    EXPECT_EQ(p.exitCode, c.code) << c.args[0];
    // In the "-portable -h -nonsense" case, help ends parsing before the unknown flag is seen, so
    // the exit code is 0.
    EXPECT_EQ(p.message, c.message + kUsage) << c.args[0];
  }
}

}  // namespace
}  // namespace tw
