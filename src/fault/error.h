#pragma once
// The one failure type of the tool. Its kind decides the exit status and the fixed advice; its
// message says what went wrong; an optional reason says why that matters, an optional list what
// would have been taken and an optional hint what to do instead; an optional mark lets a caller
// recognise one particular failure through any number of wrappings.
//
// An Error is either a failure of the tool (made with New or Wrap, it has a kind) or a plain
// error (made with Plain, no kind of its own): the form a lower layer such as an identifier
// scheme returns and a caller wraps with the kind the situation has.

#include <memory>
#include <string>
#include <string_view>

namespace rvane::fault {

enum class Kind : int {
  kUnknown = 0,
  kRuntime = 1,
  kUsage = 2,
  kConfig = 3,
  kExpectation = 4,
  kData = 5,
  kIO = 6,
  kInterrupted = 7,
  kTerminated = 8,
};

// "RUNTIME" ... "TERMINATED" for 1..8; "UNKNOWN" for the zero kind and every other value.
std::string_view String(Kind kind);

// A sentinel that failures can be marked with; identity (its address) is what matches, so each
// is made once, at namespace scope, and never copied.
class Sentinel {
 public:
  explicit Sentinel(std::string text) : text_(std::move(text)) {}
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

class Error {
 public:
  // A failure of the tool with a kind and a message (sentences without a final full stop).
  static Error New(Kind kind, std::string message);
  // The same with a cause; its text follows the message after ": ".
  static Error Wrap(Kind kind, Error wrapped, std::string message);
  // A refusal in full: New with its reason (Because), what is allowed (Allowing) and what to do
  // instead (DoInstead), any of them empty where there is nothing to say.
  static Error Refusal(Kind kind, std::string what, std::string why, std::string allowed, std::string instead);
  // A plain error: text only, no kind. KindOf passes over it to what it wraps.
  static Error Plain(std::string text);
  static Error Plain(std::string text, Error wrapped);
  // The sentinel itself as a plain error, so that a chain holding it matches it.
  static Error Of(const Sentinel& sentinel);

  Error& DoInstead(std::string instead) &;
  Error&& DoInstead(std::string instead) &&;
  // Why the refusal is made: what would go wrong if the tool took what it was given.
  Error& Because(std::string why) &;
  Error&& Because(std::string why) &&;
  // What would have been taken in its place: the names, or a description of the values.
  Error& Allowing(std::string allowed) &;
  Error&& Allowing(std::string allowed) &&;
  Error& Marked(const Sentinel& mark) &;
  Error&& Marked(const Sentinel& mark) &&;

  Kind kind() const { return kind_; }
  // Whether this node is a failure of the tool rather than a plain error.
  bool IsFault() const { return fault_; }
  const std::string& Message() const { return message_; }
  const std::string& Instead() const { return instead_; }
  const std::string& Why() const { return why_; }
  const std::string& Allowed() const { return allowed_; }
  // The full text: the message, ": " and the cause's text; see Text in error.cpp for the rest.
  std::string Text() const;
  // The cause, or null.
  const Error* Unwrap() const { return wrapped_.get(); }
  // This node (not its causes) carries the sentinel as its mark or is the sentinel itself.
  bool Is(const Sentinel& target) const;

 private:
  Error() = default;

  Kind kind_ = Kind::kUnknown;
  bool fault_ = false;
  std::string message_;
  std::shared_ptr<const Error> wrapped_;
  std::string instead_;
  std::string why_;
  std::string allowed_;
  const Sentinel* mark_ = nullptr;
};

// The first failure of the tool in the chain from err, whose kind, reason, allowed values and
// hint are the chain's; null when there is none. Only the first one counts, even when it has
// no hint and a deeper one has.
const Error* FirstFault(const Error* err);

// The kind of that first failure; kUnknown when there is none.
Kind KindOf(const Error* err);
inline Kind KindOf(const Error& err) { return KindOf(&err); }

// The hint of that first failure; empty when there is none.
std::string InsteadOf(const Error& err);

// Whether err, or anything it wraps, is or carries the sentinel.
bool Carries(const Error& err, const Sentinel& target);

}  // namespace rvane::fault
