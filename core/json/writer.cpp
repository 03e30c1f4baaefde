/*
 * Builds JSON text into out_ through a Writer whose calls are chained: beginObject, key, a value,
 * endObject and so on. beforeValue places commas and, in the Indented style, line breaks. It
 * relies on empty_, a stack with one flag per open container telling whether that container has no
 * element yet, and on afterKey_, which lets the value after a key follow on the same line without
 * a comma. appendQuoted escapes strings so that any input becomes a valid JSON string.
 */
#include "core/json/writer.h"

#include <cstdio>

namespace tw::json {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when the bytes there are not one.
size_t validSequence(std::string_view s, size_t i, uint32_t* codepoint) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  size_t len;
  uint32_t cp;
  // The lead byte gives the length and its payload bits. 0xC0, 0xC1, 0xF5 and above, and bare
  // continuation bytes never start a valid sequence.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  // Example: 0xE0 0x80 0x80 builds cp 0, which is below 0x800, so it is rejected as overlong.
  for (size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  *codepoint = cp;
  return len;
}

// Printable ASCII that goes out as it is.
bool plain(unsigned char c) {
  // <, > and & are kept off this fast path so they are escaped. 0x7F is also excluded, and the
  // slow path writes it unchanged.
  return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

}  // namespace

void appendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t i = 0;
  while (i < s.size()) {
    // Runs of plain characters, nearly all of most texts, are appended at once.
    size_t run = i;
    while (run < s.size() && plain(static_cast<unsigned char>(s[run]))) ++run;
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\b':
          out += "\\b";
          break;
        case '\f':
          out += "\\f";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    uint32_t cp = 0;
    size_t len = validSequence(s, i, &cp);
    // Each byte that starts no valid sequence becomes one U+FFFD escape, and scanning resumes at
    // the next byte.
    if (len == 0) {
      out += "\\ufffd";
      ++i;
    } else if (cp == 0x2028 || cp == 0x2029) {
      // U+2028 and U+2029 are always written as escapes, never as raw bytes.
      out += cp == 0x2028 ? "\\u2028" : "\\u2029";
      i += len;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  out += '"';
}

// Indents two spaces for each open container.
void Writer::newline() {
  out_ += '\n';
  out_.append(2 * empty_.size(), ' ');
}

// A value right after a key needs no comma or line break. Inside a container, the first element
// clears the container's empty flag, and each later element is preceded by a comma.
void Writer::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!empty_.empty()) {
    if (!empty_.back()) out_ += ',';
    empty_.back() = false;
    if (style_ == Style::Indented) newline();
  }
}

void Writer::open(char bracket) {
  beforeValue();
  out_ += bracket;
  empty_.push_back(true);
}

// Only a container that received elements puts its closing bracket on a new line, so an empty one
// is written as {} or [].
void Writer::close(char bracket) {
  bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (style_ == Style::Indented && !wasEmpty) newline();
  out_ += bracket;
}

Writer& Writer::beginObject() {
  return open('{'), *this;
}
Writer& Writer::endObject() {
  return close('}'), *this;
}
Writer& Writer::beginArray() {
  return open('['), *this;
}
Writer& Writer::endArray() {
  return close(']'), *this;
}

// A key goes through beforeValue like a value and takes the comma; afterKey_ then lets the value
// follow directly.
Writer& Writer::key(std::string_view name) {
  beforeValue();
  appendQuoted(out_, name);
  out_ += style_ == Style::Indented ? ": " : ":";
  afterKey_ = true;
  return *this;
}

Writer& Writer::string(std::string_view value) {
  beforeValue();
  appendQuoted(out_, value);
  return *this;
}

Writer& Writer::integer(int64_t value) {
  beforeValue();
  out_ += std::to_string(value);
  return *this;
}

Writer& Writer::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  beforeValue();
  out_ += "null";
  return *this;
}

}  // namespace tw::json
