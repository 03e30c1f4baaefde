/*
 * Computes the total size of a repeated-parts payload and moves a cursor through it without
 * joining the parts. The cursor's part and offset wrap back to the first part for each copy.
 * remaining_ counts down to zero and alone marks the end.
 */
#include "core/printing/payload.h"

#include <algorithm>
#include <cstring>

namespace tw {

uint64_t RawPayload::size() const {
  uint64_t one = 0;
  for (const std::string& p : parts) one += p.size();
  // Zero or negative copies give size 0. Parts of 2, 0, 3 and 1 bytes with 3 copies give 6 × 3 =
  // 18.
  return copies > 0 ? one * static_cast<uint64_t>(copies) : 0;
}

PayloadCursor::PayloadCursor(const RawPayload& payload)
    : payload_(payload), remaining_(payload.size()) {
  // advance(0) steps past leading empty parts, so the first peek starts inside a part that has
  // bytes; on an empty payload it returns at once.
  advance(0);
}

std::string_view PayloadCursor::peek(size_t maxBytes, std::vector<char>& scratch) const {
  size_t want = static_cast<size_t>(std::min<uint64_t>(maxBytes, remaining_));
  if (want == 0) return {};
  const std::string& current = payload_.parts[part_];
  // When the whole request lies in the current part, the view points into that part and nothing is
  // copied.
  if (current.size() - offset_ >= want) return std::string_view(current).substr(offset_, want);
  scratch.resize(want);
  size_t filled = 0, part = part_, offset = offset_;
  while (filled < want) {
    const std::string& p = payload_.parts[part];
    size_t n = std::min(p.size() - offset, want - filled);
    std::memcpy(scratch.data() + filled, p.data() + offset, n);
    filled += n;
    offset += n;
    // At the end of the last part the walk wraps to part 0 for the next copy; an empty part gives
    // n = 0 and is simply stepped over.
    if (offset == p.size()) part = (part + 1) % payload_.parts.size(), offset = 0;
  }
  return std::string_view(scratch.data(), want);
}

void PayloadCursor::advance(uint64_t count) {
  remaining_ -= count;
  // Returning at zero also keeps a payload whose parts are all empty from circling them forever.
  if (remaining_ == 0) return;
  // Walk forward, wrapping from the last part to the first for the next copy, until the
  // position lies inside a part (empty parts are stepped over).
  uint64_t left = count;
  for (;;) {
    size_t inPart = payload_.parts[part_].size() - offset_;
    // The test is strictly less, so a position at a part's end moves on to the next part, and peek
    // never starts at the end of a part.
    if (left < inPart) {
      offset_ += static_cast<size_t>(left);
      return;
    }
    left -= inPart;
    part_ = (part_ + 1) % payload_.parts.size();
    offset_ = 0;
  }
}

}  // namespace tw
