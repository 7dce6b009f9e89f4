/*
 * Builds errors as chains of nodes and reads them back from the outermost node inwards. Every
 * factory ends up filling a blank node; New also sets the fault flag, which is what separates a
 * failure from a plain error. A cause is held as a shared const node, so copies of an error share
 * what lies below them. The free functions at the end follow those links until the flag, a mark or
 * the end of the chain settles the answer.
 */
#include "fault/error.h"

#include <array>

namespace rvane::fault {

std::string_view String(Kind kind) {
  static constexpr std::array<std::string_view, 9> kNames = {
      "UNKNOWN", "RUNTIME", "USAGE", "CONFIG", "EXPECTATION", "DATA", "IO", "INTERRUPTED", "TERMINATED"};
  const int at = static_cast<int>(kind);
  // An enum with a fixed underlying type can hold numbers it has no name for, so 9 or -1 is caught
  // here before it indexes the table.
  if (at < 1 || at > 8) return kNames[0];
  return kNames[static_cast<size_t>(at)];
}

Error Error::New(Kind kind, std::string message) {
  Error e;
  e.kind_ = kind;
  e.fault_ = true;
  e.message_ = std::move(message);
  return e;
}

Error Error::Wrap(Kind kind, Error wrapped, std::string message) {
  Error e = New(kind, std::move(message));
  e.wrapped_ = std::make_shared<const Error>(std::move(wrapped));
  return e;
}

Error Error::Refusal(Kind kind, std::string what, std::string why, std::string allowed, std::string instead) {
  Error e = New(kind, std::move(what));
  e.why_ = std::move(why);
  e.allowed_ = std::move(allowed);
  e.instead_ = std::move(instead);
  return e;
}

Error Error::Plain(std::string text) {
  Error e;
  e.message_ = std::move(text);
  return e;
}

Error Error::Plain(std::string text, Error wrapped) {
  Error e = Plain(std::move(text));
  e.wrapped_ = std::make_shared<const Error>(std::move(wrapped));
  return e;
}

Error Error::Of(const Sentinel& sentinel) {
  Error e = Plain(sentinel.Text());
  // Keeps the address alone, so the sentinel must outlive the error and its copies.
  e.mark_ = &sentinel;
  return e;
}

Error& Error::DoInstead(std::string instead) & {
  instead_ = std::move(instead);
  return *this;
}
// Returns a reference to the same object, so a chain begun on a temporary must be stored before
// the full expression ends.
Error&& Error::DoInstead(std::string instead) && {
  instead_ = std::move(instead);
  return std::move(*this);
}
Error& Error::Because(std::string why) & {
  why_ = std::move(why);
  return *this;
}
Error&& Error::Because(std::string why) && {
  why_ = std::move(why);
  return std::move(*this);
}
Error& Error::Allowing(std::string allowed) & {
  allowed_ = std::move(allowed);
  return *this;
}
Error&& Error::Allowing(std::string allowed) && {
  allowed_ = std::move(allowed);
  return std::move(*this);
}
Error& Error::Marked(const Sentinel& mark) & {
  mark_ = &mark;
  return *this;
}
Error&& Error::Marked(const Sentinel& mark) && {
  mark_ = &mark;
  return std::move(*this);
}

// Recurses down the causes. An empty message drops its separator too, and a plain error with
// neither message nor cause gives empty text.
std::string Error::Text() const {
  const bool hasMessage = !message_.empty();
  if (wrapped_) {
    std::string cause = wrapped_->Text();
    if (!hasMessage) return cause;
    return message_ + ": " + cause;
  }
  if (hasMessage) return message_;
  if (!fault_) return {};
  return "unspecified " + std::string(String(kind_)) + " failure";
}

bool Error::Is(const Sentinel& target) const { return mark_ == &target; }

// The result points into the chain, so it must not be used after err is gone.
const Error* FirstFault(const Error* err) {
  for (const Error* at = err; at != nullptr; at = at->Unwrap()) {
    if (at->IsFault()) return at;
  }
  return nullptr;
}

Kind KindOf(const Error* err) {
  const Error* first = FirstFault(err);
  return first != nullptr ? first->kind() : Kind::kUnknown;
}

std::string InsteadOf(const Error& err) {
  const Error* first = FirstFault(&err);
  return first != nullptr ? first->Instead() : std::string();
}

// Goes on past failures, where FirstFault would stop, so a mark below an outer failure is still
// found.
bool Carries(const Error& err, const Sentinel& target) {
  for (const Error* at = &err; at != nullptr; at = at->Unwrap()) {
    if (at->Is(target)) return true;
  }
  return false;
}

}  // namespace rvane::fault
