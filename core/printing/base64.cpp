#include "core/printing/base64.h"

#include <array>
#include <cstdint>

namespace tw {

namespace {

constexpr uint8_t kInvalid = 0xFF;

constexpr std::array<uint8_t, 256> makeTable() {
  std::array<uint8_t, 256> t{};
  for (auto& v : t) v = kInvalid;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(alphabet[i])] = i;
  return t;
}

constexpr std::array<uint8_t, 256> kTable = makeTable();

bool isLineBreak(char c) {
  return c == '\n' || c == '\r';
}

// Decodes one quantum of up to four characters starting at src[si], skipping line breaks,
// the way the standard library decoders of other languages count positions, so that the
// reported offset is the same. Writes up to 3 bytes at out and advances si and out.
// Returns the failing offset, or none.
std::optional<size_t> decodeQuantum(const std::string& src, size_t& si, char*& out, bool& end) {
  uint8_t buf[4] = {0, 0, 0, 0};
  size_t len = 4;
  for (size_t j = 0; j < 4; ++j) {
    if (si == src.size()) {
      if (j == 0) {
        end = true;
        return std::nullopt;
      }
      return si - j;  // cut short: padding is required
    }
    char in = src[si++];
    uint8_t v = kTable[static_cast<uint8_t>(in)];
    if (v != kInvalid) {
      buf[j] = v;
      continue;
    }
    if (isLineBreak(in)) {
      --j;
      continue;
    }
    if (in != '=') return si - 1;
    // Padding: only after two or three characters of a quantum.
    if (j < 2) return si - 1;
    if (j == 2) {
      while (si < src.size() && isLineBreak(src[si])) ++si;
      if (si == src.size()) return src.size();
      if (src[si] != '=') return si - 1;
      ++si;
    }
    while (si < src.size() && isLineBreak(src[si])) ++si;
    if (si < src.size()) return si;  // text after the padding
    len = j;
    end = true;
    break;
  }
  uint32_t val = uint32_t(buf[0]) << 18 | uint32_t(buf[1]) << 12 | uint32_t(buf[2]) << 6 | buf[3];
  out[0] = static_cast<char>(val >> 16);
  if (len > 2) out[1] = static_cast<char>(val >> 8);
  if (len > 3) out[2] = static_cast<char>(val);
  out += len - 1;
  return std::nullopt;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

std::string encodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += kAlphabet[v >> 18 & 63];
    out += kAlphabet[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<size_t> decodeBase64InPlace(std::string& data) {
  // Output never overtakes input (3 bytes out for every 4 read), so one buffer serves both.
  const size_t n = data.size();
  const uint8_t* in = reinterpret_cast<const uint8_t*>(data.data());
  char* begin = data.data();
  char* out = begin;
  size_t si = 0;
  bool end = false;
  while (!end) {
    // Fast path: whole quanta of four alphabet characters.
    while (si + 4 <= n) {
      uint8_t a = kTable[in[si]], b = kTable[in[si + 1]], c = kTable[in[si + 2]],
              d = kTable[in[si + 3]];
      if ((a | b | c | d) & 0xC0) break;  // an invalid character (0xFF) among them
      uint32_t val = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | d;
      out[0] = static_cast<char>(val >> 16);
      out[1] = static_cast<char>(val >> 8);
      out[2] = static_cast<char>(val);
      out += 3;
      si += 4;
    }
    // Slow path: line breaks, padding, the end, or a fault.
    if (auto bad = decodeQuantum(data, si, out, end)) return bad;
  }
  data.resize(static_cast<size_t>(out - begin));
  return std::nullopt;
}

}  // namespace tw
