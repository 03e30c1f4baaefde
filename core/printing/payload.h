#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// A raw job's bytes: the parts joined in order, the whole repeated `copies` times. It is
// never built in memory; senders walk it with a PayloadCursor, so 9999 copies of a large
// file cost no more memory than one.
struct RawPayload {
  std::span<const std::string> parts;
  int64_t copies = 1;

  uint64_t size() const;
};

// Walks a RawPayload front to back.
class PayloadCursor {
 public:
  explicit PayloadCursor(const RawPayload& payload);

  bool done() const { return remaining_ == 0; }
  uint64_t remaining() const { return remaining_; }
  // The next bytes, at most `maxBytes`, as one contiguous view: straight into the part when
  // they lie within it, else gathered into `scratch` across part and copy boundaries.
  std::string_view peek(size_t maxBytes, std::vector<char>& scratch) const;
  // Moves past `count` bytes (at most remaining()).
  void advance(uint64_t count);

 private:
  const RawPayload& payload_;
  size_t part_ = 0;
  size_t offset_ = 0;  // within the current part
  uint64_t remaining_;
};

}  // namespace tw
