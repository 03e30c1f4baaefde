/*
 * Drives Boost.JSON's push parser with a handler that writes each value straight into C++ objects
 * described by TypeInfo tables. The handler keeps a stack of frames, one per open object or list,
 * and a pending slot set by each key. Every value event asks nextSlot where the value goes, checks
 * the slot's kind and writes through resolve. A null type means skip, so unknown members and
 * wrongly typed containers are walked but not stored. Only the first type mismatch is kept, and
 * decodeInto reports it after a successful parse. settleTexts later turns decoded Text values into
 * owned strings.
 */
#include "core/json/decoder.h"

#include <boost/json/basic_parser_impl.hpp>
#include <cmath>
#include <cstring>

#include "core/base/text.h"
#include "platform/system.h"

namespace tw::json {

namespace {

using boost::json::error_code;
using boost::json::string_view;

// String and Text both read as text in messages. The final return covers a value outside the enum.
const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::String:
    case Kind::Text:
      return "text";
    case Kind::Integer:
      return "a whole number";
    case Kind::Number:
      return "a number";
    case Kind::Boolean:
      return "true or false";
    case Kind::Object:
      return "an object";
    case Kind::Array:
      return "a list";
  }
  return "?";
}

// 4 << 20 is 4,194,304 bytes. A string part at least this large that arrives into an empty target
// gets its storage reserved up front.
constexpr size_t kLargeText = 4 << 20;

// Where the next value goes: a field of a record, a new element of a list, or nowhere.
struct Slot {
  const TypeInfo* type = nullptr;  // null: the value is skipped
  // The record or list that holds the value.
  void* container = nullptr;
  // Maps container to the field's address. For a list element it is appendElement, so each call
  // adds an element.
  void* (*locate)(void*) = nullptr;
  std::string_view name;  // for messages
  bool element = false;   // a new element of a list: it takes its place whatever its value

  // Finds the field, then lets prepare turn it into the value to fill, for instance by emplacing
  // an optional. For a list slot each call appends, so callers resolve a slot at most once per
  // value.
  void* resolve() const {
    void* field = locate ? locate(container) : container;
    return type->prepare ? type->prepare(field) : field;
  }
};

// One frame per open object or list. A null type marks a container that is walked without storing
// anything.
struct Frame {
  const TypeInfo* type;  // null while skipping a container
  void* target;
};

class Handler {
 public:
  // basic_parser reads these limits from its handler. The largest size_t sets no limit of the
  // handler's own.
  static constexpr std::size_t max_object_size = std::size_t(-1);
  static constexpr std::size_t max_array_size = std::size_t(-1);
  static constexpr std::size_t max_key_size = std::size_t(-1);
  static constexpr std::size_t max_string_size = std::size_t(-1);

  // root_ has no locator and no name, so the top-level value goes straight to target, and its
  // mismatches use the "expected …, got …" form.
  Handler(const TypeInfo& type, void* target, std::string_view source)
      : root_{&type, target, nullptr, ""}, source_(source) {}

  const std::string& mismatch() const { return mismatch_; }

  bool on_document_begin(error_code&) { return true; }
  bool on_document_end(error_code&) { return true; }

  // An object whose slot is skipped or mismatched still gets a frame with a null type, so its
  // members are parsed and dropped.
  bool on_object_begin(error_code&) {
    Slot slot = takeSlot(Kind::Object);
    stack_.push_back({slot.type, slot.type ? slot.resolve() : nullptr});
    return true;
  }
  bool on_object_end(std::size_t, error_code&) { return stack_.pop_back(), true; }

  // The list is cleared before its elements arrive, so decoding replaces a list rather than
  // extending it.
  bool on_array_begin(error_code&) {
    Slot slot = takeSlot(Kind::Array);
    void* target = nullptr;
    if (slot.type) {
      target = slot.resolve();
      slot.type->clearArray(target);
    }
    stack_.push_back({slot.type, target});
    return true;
  }
  bool on_array_end(std::size_t, error_code&) { return stack_.pop_back(), true; }

  bool on_key_part(string_view part, std::size_t, error_code&) {
    key_.append(part.data(), part.size());
    return true;
  }
  // key_ gathers a name that arrives split across on_key_part calls. pending_ is reset first, so
  // an unknown name, or one inside a skipped container, leaves the next value with no slot.
  bool on_key(string_view part, std::size_t, error_code&) {
    key_.append(part.data(), part.size());
    pending_ = Slot{};
    const Frame& top = stack_.back();
    if (top.type) {
      if (const MemberInfo* m = findMember(top.type->members, key_)) {
        pending_ = Slot{m->type, top.target, m->locate, m->key};
      }
    }
    key_.clear();
    return true;
  }

  bool on_string_part(string_view part, std::size_t, error_code&) {
    appendString(part);
    return true;
  }
  bool on_string(string_view part, std::size_t, error_code&) {
    // A string that came whole and unescaped is a piece of the source itself.
    bool whole = !stringStarted_ && part.data() >= source_.data() &&
                 part.data() + part.size() <= source_.data() + source_.size();
    // The range check tells bytes lying in source_ from bytes the parser assembled elsewhere.
    // Escaped text, and text that arrived in parts, ends up copied into own instead.
    appendString(part, whole);
    // Clearing these ends the current string, so the next string event takes a new slot.
    string_ = nullptr;
    text_ = nullptr;
    stringStarted_ = false;
    return true;
  }

  bool on_number_part(string_view, error_code&) { return true; }
  // Integers within int64 arrive here and fill either an Integer field or, converted, a Number
  // field.
  bool on_int64(int64_t v, string_view, error_code&) {
    Slot slot = nextSlot();
    if (!slot.type) return true;
    if (slot.type->kind == Kind::Integer) {
      *static_cast<int64_t*>(slot.resolve()) = v;
    } else if (slot.type->kind == Kind::Number) {
      *static_cast<double*>(slot.resolve()) = static_cast<double>(v);
    } else {
      noteMismatch(slot, "a number");
    }
    return true;
  }
  // Values above the int64 range arrive as uint64 and are treated like fractions: a Number field
  // takes them and an Integer field reports a mismatch.
  bool on_uint64(uint64_t v, string_view, error_code&) {
    return onNonInteger(static_cast<double>(v));
  }
  bool on_double(double v, string_view, error_code&) { return onNonInteger(v); }

  bool on_bool(bool v, error_code&) {
    Slot slot = nextSlot();
    if (!slot.type) return true;
    if (slot.type->kind == Kind::Boolean) {
      *static_cast<bool*>(slot.resolve()) = v;
    } else {
      noteMismatch(slot, "true or false");
    }
    return true;
  }

  bool on_null(error_code&) {
    // Taking the slot consumes pending_ even though nothing is written.
    Slot slot = nextSlot();
    // null leaves a field as it was; in a list it stands for an empty element.
    if (slot.type && slot.element) slot.resolve();
    return true;
  }

  bool on_comment_part(string_view, error_code&) { return true; }
  bool on_comment(string_view, error_code&) { return true; }

 private:
  // The slot for the value that starts now.
  Slot nextSlot() {
    // With no open container, the value is the document root.
    if (stack_.empty()) return root_;
    const Frame& top = stack_.back();
    if (!top.type) return Slot{};
    // Inside a list, every value gets a fresh element slot with appendElement as its locator.
    if (top.type->kind == Kind::Array) {
      return Slot{top.type->element, top.target, top.type->appendElement, "list element", true};
    }
    // Inside an object, the slot set by the last key is used once and then cleared.
    Slot slot = pending_;
    pending_ = Slot{};
    return slot;
  }

  // On a kind mismatch it returns an empty slot, so the whole container that follows is skipped.
  Slot takeSlot(Kind kind) {
    Slot slot = nextSlot();
    if (slot.type && slot.type->kind != kind) {
      noteMismatch(slot, kindName(kind));
      return Slot{};
    }
    return slot;
  }

  // Example: 1e3 for an Integer field reports "a number". 1e999 for a Number field, arriving as a
  // non-finite value, reports "an out-of-range number".
  bool onNonInteger(double v) {
    Slot slot = nextSlot();
    if (!slot.type) return true;
    if (slot.type->kind == Kind::Number && std::isfinite(v)) {
      *static_cast<double*>(slot.resolve()) = v;
    } else {
      noteMismatch(slot, slot.type->kind == Kind::Number ? "an out-of-range number" : "a number");
    }
    return true;
  }

  // Called for every part of a string. Only the first part picks the slot and resets the target;
  // later parts append to whichever of string_ or text_ was chosen.
  void appendString(string_view part, bool whole = false) {
    if (!stringStarted_) {
      stringStarted_ = true;
      Slot slot = nextSlot();
      if (slot.type && slot.type->kind == Kind::String) {
        string_ = static_cast<std::string*>(slot.resolve());
        string_->clear();
      } else if (slot.type && slot.type->kind == Kind::Text) {
        text_ = static_cast<Text*>(slot.resolve());
        *text_ = Text{};
        // A whole Text is only pointed at: own stays empty and nothing is copied.
        if (whole) {
          text_->view = std::string_view(part.data(), part.size());
          return;
        }
      } else if (slot.type) {
        noteMismatch(slot, "text");
      }
    }
    // Null when the string is skipped or mismatched, and its parts are then dropped.
    std::string* into = string_ ? string_ : text_ ? &text_->own : nullptr;
    if (!into) return;
    // Example: a 30 MB part for an empty string reserves exactly its size before the single
    // append.
    if (part.size() >= kLargeText && into->empty()) {
      // A print job's data arrives here whole: tens of megabytes of fresh memory.
      into->reserve(part.size());
      adviseLargePages(into->data(), into->capacity());
    }
    into->append(part.data(), part.size());
  }

  // Keeps only the first mismatch; any later one returns here before doing anything.
  void noteMismatch(const Slot& slot, const char* got) {
    if (!mismatch_.empty()) return;
    // Built with append: GCC 12 at -O3 misreads chains of operator+ (-Wrestrict).
    std::string& m = mismatch_;
    // The root slot has no name, so it gets the shorter form.
    if (slot.name.empty()) {
      m.append("expected ").append(kindName(slot.type->kind)).append(", got ").append(got);
    } else {
      m.append("\"").append(slot.name).append("\" must be ").append(kindName(slot.type->kind));
      m.append(", not ").append(got);
    }
    // A list element that had the wrong type still takes its place in the list.
    if (slot.element) slot.resolve();
  }

  Slot root_;
  Slot pending_;
  std::vector<Frame> stack_;
  std::string key_;
  std::string_view source_;
  std::string* string_ = nullptr;
  Text* text_ = nullptr;
  bool stringStarted_ = false;
  std::string mismatch_;
};

}  // namespace

// Two passes, so an exact key wins over an earlier member that only matches by case.
const MemberInfo* findMember(std::span<const MemberInfo> members, std::string_view key) {
  for (const MemberInfo& m : members) {
    if (m.key == key) return &m;
  }
  for (const MemberInfo& m : members) {
    if (equalFoldAscii(m.key, key)) return &m;
  }
  return nullptr;
}

Error decodeInto(std::string_view text, const TypeInfo& type, void* target, bool* wellFormed) {
  bool unused;
  // A local takes the result when the caller passes null, so the writes below need no checks.
  if (!wellFormed) wellFormed = &unused;
  *wellFormed = false;
  boost::json::parse_options options;
  // Caps nesting at 1000 levels; deeper text makes the parser fail.
  options.max_depth = 1000;
  boost::json::basic_parser<Handler> parser(options, type, target, text);
  error_code ec;
  // false tells the parser this is all the input, so an unfinished value ends in an error. used is
  // how far the parser got.
  size_t used = parser.write_some(false, text.data(), text.size(), ec);
  // Checked before ec, so empty or blank input always gets this message rather than the parser's.
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    return Error("unexpected end of JSON input");
  }
  if (ec) {
    return Error("invalid JSON at byte " + std::to_string(used) + ": " + ec.message());
  }
  // The parser stops after one complete value, so anything left over, such as a second object, is
  // an error here.
  if (used < text.size()) {
    return Error("invalid JSON: unexpected text after the value at byte " + std::to_string(used));
  }
  *wellFormed = true;
  // Type mismatches are reported only for well-formed text, after the whole parse.
  if (!parser.handler().mismatch().empty()) return Error(parser.handler().mismatch());
  return ok();
}

std::vector<std::string> settleTexts(std::vector<Text>& texts, std::string& source) {
  // Only texts that point into source are candidates, and the longest of them reuses source's
  // buffer.
  Text* largest = nullptr;
  for (Text& t : texts) {
    if (t.pointsIntoSource() && (!largest || t.view.size() > largest->view.size())) largest = &t;
  }
  std::vector<std::string> settled(texts.size());
  // The other texts are copied out first, because moving the largest one to the front overwrites
  // source's bytes.
  for (size_t i = 0; i < texts.size(); ++i) {
    Text& t = texts[i];
    if (&t == largest) continue;
    settled[i] = t.pointsIntoSource() ? std::string(t.view) : std::move(t.own);
  }
  if (largest) {
    // memmove is used because the text and the front of the buffer can overlap. Example: an 8-byte
    // text at offset 40 moves to offset 0, and source is cut to 8 bytes.
    size_t offset = static_cast<size_t>(largest->view.data() - source.data());
    size_t size = largest->view.size();
    std::memmove(source.data(), source.data() + offset, size);
    source.resize(size);
    settled[static_cast<size_t>(largest - texts.data())] = std::move(source);
  }
  // Swapping with a new string leaves source empty whether or not it was moved from.
  std::string().swap(source);
  // The texts are cleared because their views may point at bytes that are now moved or gone.
  texts.clear();
  return settled;
}

}  // namespace tw::json
