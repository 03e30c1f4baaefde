#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/error.h"

// Decodes JSON text straight into C++ records, without building a document first, so a
// print job of tens of megabytes is read in one pass with no copy of the parsed tree.
//
// The rules are the agent's: member names match a record's keys without regard to ASCII
// letter case (an exact match is preferred), unknown members are ignored, null leaves a
// field as it was, and a member of the wrong type is skipped while the others are still
// taken; the first such mismatch is reported once decoding has finished. Anything but
// white space after the value is an error.
//
// A record describes itself by specialising json::Describe:
//
//   template <> struct json::Describe<NetPrinter> {
//     static const TypeInfo& type() {
//       static const MemberInfo members[] = {member<&NetPrinter::Name>("name"), ...};
//       static const TypeInfo info = objectType(members);
//       return info;
//     }
//   };
namespace tw::json {

enum class Kind : uint8_t { String, Text, Integer, Number, Boolean, Object, Array };

// A string that may be left where it stands in the decoded text: one that needs no
// unescaping is only pointed at (`view`, valid while the text is), any other is copied
// (`own`). Print data is tens of megabytes of such plain text, and copying it would hold it
// twice; settleTexts then gives each its own bytes.
struct Text {
  std::string own;
  std::string_view view;

  bool pointsIntoSource() const { return view.data() != nullptr; }
};

// Gives every text its own bytes: the largest one that points into `source` takes the
// source's memory (its bytes moved to the front, the rest cut off), so it is never copied;
// the others are copied out before that. `source` is left empty.
std::vector<std::string> settleTexts(std::vector<Text>& texts, std::string& source);

struct TypeInfo;

struct MemberInfo {
  std::string_view key;
  const TypeInfo* type;
  void* (*locate)(void* record);  // the member's address inside the record
};

struct TypeInfo {
  Kind kind;
  std::span<const MemberInfo> members = {};  // Object
  const TypeInfo* element = nullptr;         // Array
  void (*clearArray)(void* array) = nullptr;
  void* (*appendElement)(void* array) = nullptr;
  // Turns the address of the field into the address of the value to fill: the identity
  // for plain fields, emplace for optional ones (so absent and null stay "not given").
  void* (*prepare)(void* field) = nullptr;
};

template <class T>
struct Describe;

template <>
struct Describe<std::string> {
  static const TypeInfo& type() {
    static const TypeInfo info{Kind::String};
    return info;
  }
};
template <>
struct Describe<Text> {
  static const TypeInfo& type() {
    static const TypeInfo info{Kind::Text};
    return info;
  }
};
template <>
struct Describe<int64_t> {
  static const TypeInfo& type() {
    static const TypeInfo info{Kind::Integer};
    return info;
  }
};
template <>
struct Describe<double> {
  static const TypeInfo& type() {
    static const TypeInfo info{Kind::Number};
    return info;
  }
};
template <>
struct Describe<bool> {
  static const TypeInfo& type() {
    static const TypeInfo info{Kind::Boolean};
    return info;
  }
};

template <class T>
struct Describe<std::vector<T>> {
  static const TypeInfo& type() {
    static const TypeInfo info{
        .kind = Kind::Array,
        .element = &Describe<T>::type(),
        .clearArray = [](void* v) { static_cast<std::vector<T>*>(v)->clear(); },
        .appendElement = [](void* v) -> void* {
          return &static_cast<std::vector<T>*>(v)->emplace_back();
        },
    };
    return info;
  }
};

template <class T>
struct Describe<std::optional<T>> {
  static const TypeInfo& type() {
    static const TypeInfo info = [] {
      TypeInfo t = Describe<T>::type();
      t.prepare = [](void* field) -> void* {
        return &static_cast<std::optional<T>*>(field)->emplace();
      };
      return t;
    }();
    return info;
  }
};

template <class>
struct MemberPointer;
template <class C, class M>
struct MemberPointer<M C::*> {
  using Record = C;
  using Member = M;
};

template <auto Field>
MemberInfo member(std::string_view key) {
  using P = MemberPointer<decltype(Field)>;
  return MemberInfo{key, &Describe<typename P::Member>::type(), [](void* record) -> void* {
                      return &(static_cast<typename P::Record*>(record)->*Field);
                    }};
}

inline TypeInfo objectType(std::span<const MemberInfo> members) {
  return TypeInfo{.kind = Kind::Object, .members = members};
}

// Decodes `text` into the value at `target`, described by `type`. When `wellFormed` is
// given it tells whether the text was JSON at all: a text that is not may have been
// decoded part-way, while one that is has had every member of the right type taken.
Error decodeInto(std::string_view text, const TypeInfo& type, void* target,
                 bool* wellFormed = nullptr);

template <class T>
Error decode(std::string_view text, T& target, bool* wellFormed = nullptr) {
  return decodeInto(text, Describe<T>::type(), &target, wellFormed);
}

// Finds the member for `key`: an exact match first, then one that differs only in ASCII
// letter case. Null when the record has no such member.
const MemberInfo* findMember(std::span<const MemberInfo> members, std::string_view key);

}  // namespace tw::json
