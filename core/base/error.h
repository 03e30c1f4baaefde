#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tw {

// The outcome of an operation: empty on success, otherwise the text written for the user.
// Errors travel as values; nothing throws across a module boundary.
class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::string text) : text_(std::move(text)) {}

  bool failed() const { return text_.has_value(); }
  explicit operator bool() const { return failed(); }
  const std::string& text() const {
    static const std::string kNone;
    return text_ ? *text_ : kNone;
  }

 private:
  std::optional<std::string> text_;
};

inline Error ok() {
  return Error();
}

// A value or the error that kept it from being made.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}      // NOLINT: implicit on purpose
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool failed() const { return error_.failed(); }
  const Error& error() const { return error_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }

 private:
  std::optional<T> value_;
  Error error_;
};

}  // namespace tw
