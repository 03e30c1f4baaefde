#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw::json {

// Writes JSON text the way the agent's peers expect it: strings escape <, > and & as
// \u003c, \u003e and \u0026 (safe to embed in HTML), U+2028 and U+2029 are escaped, and
// bytes that are not valid UTF-8 become U+FFFD. Members come out in the order they are
// written; callers write map-like objects in ascending key order themselves.
class Writer {
 public:
  enum class Style { Compact, Indented };  // Indented: two blanks per level
  explicit Writer(Style style = Style::Compact) : style_(style) {}

  Writer& beginObject();
  Writer& endObject();
  Writer& beginArray();
  Writer& endArray();
  Writer& key(std::string_view name);
  Writer& string(std::string_view value);
  Writer& integer(int64_t value);
  Writer& boolean(bool value);
  Writer& null();

  // Shorthands for one member.
  Writer& member(std::string_view name, std::string_view value) { return key(name).string(value); }
  Writer& member(std::string_view name, const char* value) { return key(name).string(value); }
  Writer& member(std::string_view name, bool value) { return key(name).boolean(value); }
  Writer& member(std::string_view name, int64_t value) { return key(name).integer(value); }
  Writer& member(std::string_view name, int value) { return key(name).integer(value); }

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void beforeValue();
  void open(char bracket);
  void close(char bracket);
  void newline();

  Style style_;
  std::string out_;
  std::vector<bool> empty_;  // one per open container: nothing written into it yet
  bool afterKey_ = false;
};

// Appends `value` as a quoted JSON string.
void appendQuoted(std::string& out, std::string_view value);

}  // namespace tw::json
