#pragma once
// Result<T>: the value of an operation that can fail, or the failure. Result<void> (also named
// Status) carries only the failure. Nothing throws across a folder's boundary; callers test ok()
// and take Value() or error().

#include <cassert>
#include <optional>
#include <utility>
#include <variant>

#include "fault/error.h"

namespace rvane::fault {

template <typename T>
class [[nodiscard]] Result {
 public:
  // By reference rather than by value: a value taken by value would be moved twice on its way
  // in, and most values are short strings, whose move is a copy.
  Result(const T& value) : held_(std::in_place_index<0>, value) {}  // NOLINT: implicit by design
  Result(T&& value) : held_(std::in_place_index<0>, std::move(value)) {}  // NOLINT
  Result(Error error) : held_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(held_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(held_);
  }
  T&& value() && {
    assert(ok());
    return std::get<0>(std::move(held_));
  }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& {
    assert(!ok());
    return std::get<1>(held_);
  }
  Error&& error() && {
    assert(!ok());
    return std::get<1>(std::move(held_));
  }

 private:
  std::variant<T, Error> held_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  // Written out rather than defaulted: Ok() returns {}, and a defaulted constructor would have
  // that zero the whole room of an Error on every success.
  Result() {}  // NOLINT(modernize-use-equals-default)
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit by design

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }
  const Error& error() const& {
    assert(!ok());
    return *error_;
  }
  Error&& error() && {
    assert(!ok());
    return std::move(*error_);
  }

 private:
  std::optional<Error> error_;
};

using Status = Result<void>;

// The success of a Status.
inline Status Ok() { return {}; }

}  // namespace rvane::fault
