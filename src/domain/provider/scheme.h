#pragma once
// The contract every identifier scheme meets (Scheme), the eight optional capability
// interfaces a scheme class may also inherit (callers ask for one with As<T> when they need
// it), and the look-up of a run's schemes by identifier (Schemes).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/capability/name.h"
#include "domain/provider/values.h"
#include "fault/result.h"

namespace rvane::provider {

struct Ask;  // domain/provider/ask.h

// Every operation is const: a scheme is a stateless value, safe to share between threads.
class Scheme {
 public:
  virtual ~Scheme() = default;

  // The capability names the scheme brings, such as identifier.check-digit; may be empty.
  virtual std::vector<capability::Name> Capabilities() const = 0;
  // A valid value for the request, written into out in place of what out held: only its room
  // is kept, so that a value source writing into the same strings value after value stops
  // allocating. Only the value source calls it.
  virtual fault::Status GenerateInto(const Ask& ask, std::string& out) const = 0;
  // GenerateInto a string of its own.
  fault::Result<std::string> Generate(const Ask& ask) const;
  // "iban" for an international scheme; country, point and name ("PL.pesel") for a national one.
  virtual std::string ID() const = 0;
  // The verdict on a written value. Never fails.
  virtual Verdict Validate(std::string_view value) const = 0;
};

// The identifier schemes of a run, by scheme identifier ("PL.pesel"): the value source answers
// it, and the damage engine asks it for the scheme of a column.
class Schemes {
 public:
  virtual ~Schemes() = default;
  // The scheme of that exact identifier; null for one this build does not have. The schemes
  // live as long as the program.
  virtual const Scheme* SchemeNamed(std::string_view scheme) const = 0;
};

// The scheme serves the data of some countries only.
class CountryScoped {
 public:
  virtual ~CountryScoped() = default;
  // The country codes whose data the scheme serves.
  virtual std::vector<std::string> Countries() const = 0;
};

// Every value of the scheme also belongs to wider schemes (an ISBN-13 is an EAN-13).
class Narrower {
 public:
  virtual ~Narrower() = default;
  // The IDs of the wider schemes.
  virtual std::vector<std::string> Within() const = 0;
  // The wider schemes themselves, in the order of Within, each living as long as the program:
  // what a damage checks its result against besides this scheme, since a value this scheme
  // rejects may still be taken by an application that reads the column as a wider one.
  virtual std::span<const Scheme* const> Wider() const = 0;
};

class CheckDigited {
 public:
  virtual ~CheckDigited() = default;
  // The check digits of the value; none when it has no readable set.
  virtual std::optional<std::string> CheckDigits(std::string_view value) const = 0;
  // The value with its check digits made right again.
  virtual fault::Result<std::string> WithCheckDigits(std::string_view value) const = 0;
};

class DateEncoder {
 public:
  virtual ~DateEncoder() = default;
  // The date the value encodes; none when it encodes none.
  virtual std::optional<Date> EncodedDate(std::string_view value) const = 0;
  // The value re-encoded with another date and its check digit made right; an error when the
  // date cannot be written.
  virtual fault::Result<std::string> WithDate(std::string_view value, const Date& date) const = 0;
};

class GenderEncoder {
 public:
  virtual ~GenderEncoder() = default;
  // The gender the value encodes; none when it encodes none.
  virtual std::optional<Gender> EncodedGender(std::string_view value) const = 0;
  // The value re-encoded for the given gender.
  virtual fault::Result<std::string> WithGender(std::string_view value, Gender gender) const = 0;
};

class RangeAware {
 public:
  virtual ~RangeAware() = default;
  // Whether the value lies in a block that is never issued.
  virtual bool InReservedRange(std::string_view value) const = 0;
  // The names of those blocks.
  virtual std::vector<std::string> ReservedRanges() const = 0;
};

class UnassignedWritable {
 public:
  virtual ~UnassignedWritable() = default;
  // The names of the blocks nobody is assigned that a value can be moved to.
  virtual std::vector<std::string> UnassignedTargets() const = 0;
  // The value moved into the named block, or an error whose text says why not.
  virtual fault::Result<std::string> WithUnassigned(std::string_view value,
                                                    std::string_view target) const = 0;
};

class PostalLinked {
 public:
  virtual ~PostalLinked() = default;
  // The postal codes of a place.
  virtual std::vector<std::string> CodesFor(const Place& place) const = 0;
  // The place of a postal code; none when the code is not known.
  virtual std::optional<Place> PlaceFor(std::string_view code) const = 0;
  // A code of another place.
  virtual fault::Result<std::string> WithDifferentPlace(std::string_view code) const = 0;
};

// The optional interface T of a scheme, or null when the scheme does not have it.
template <typename T>
const T* As(const Scheme& scheme) {
  return dynamic_cast<const T*>(&scheme);
}

}  // namespace rvane::provider
