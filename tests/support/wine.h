#pragma once

// Running Tagwright.exe under Wine in the tests: a prefix of the test's own, its Wine server,
// and what the programs in it leave behind.
#include <filesystem>
#include <string>

namespace tw::test {

// Makes `dir`/prefix the Wine prefix of this process and the programs it starts, with Wine
// quiet, and links that Wine hands to the desktop going to a stand-in for xdg-open, which
// appends them to `dir`/opened.txt.
void useWinePrefix(const std::filesystem::path& dir);
// Starts the prefix's Wine server, which stays up between the tests' processes, and sets the
// prefix up (Wine's first start takes long); true when that worked.
bool startWine(const std::filesystem::path& dir);
void stopWine(const std::filesystem::path& dir);

// A file's whole text; empty when it cannot be read.
std::string readText(const std::filesystem::path& path);

}  // namespace tw::test
