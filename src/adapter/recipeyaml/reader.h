#pragma once
// The collector of one Decode call and the readers of sections and values that report into it:
// private to the recipe reader, shared by its source files.

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/recipeyaml/decode.h"
#include "adapter/yaml/document.h"

namespace rvane::recipeyaml {

// The keys every field may hold, in the order messages list them; any other key of a field is a
// setting of its generator.
inline constexpr std::array<std::string_view, 11> kFieldKeys = {
    "type", "generator", "expression", "unique", "required", "max_length",
    "counted_in", "empty", "values", "min_value", "max_value"};

// A converted value of the document: a view of one node, aliases resolved.
class Value {
 public:
  enum class kind : std::uint8_t { kNull, kBoolean, kInt, kUint, kDecimal, kText, kList, kMapping };

  Value() = default;
  Value(const yaml::Stream* stream, std::uint32_t node);

  kind is() const { return kind_; }
  bool null() const { return kind_ == kind::kNull; }
  std::string_view text() const;
  const yaml::Scalar& scalar() const { return stream_->Typed(node_); }
  std::uint32_t size() const;  // entries of a list, pairs of a mapping
  std::int64_t line() const;
  // A text written in quotation marks or apostrophes, which a reader of a number or a flag
  // would have taken without them.
  bool quoted() const;

  // The pairs of a mapping, keys and values, in written order.
  template <typename F>
  void eachPair(F&& f) const {
    for (std::uint32_t k = first(); k != yaml::kNone;) {
      const std::uint32_t v = stream_->At(k).next;
      f(Value(stream_, k), Value(stream_, v));
      if (v == yaml::kNone) break;
      k = stream_->At(v).next;
    }
  }
  // The entries of a list with their index.
  template <typename F>
  void eachEntry(F&& f) const {
    std::size_t index = 0;
    for (std::uint32_t e = first(); e != yaml::kNone; e = stream_->At(e).next) f(index++, Value(stream_, e));
  }

 private:
  std::uint32_t first() const { return node_ == yaml::kNone ? yaml::kNone : stream_->At(node_).first; }

  const yaml::Stream* stream_ = nullptr;
  std::uint32_t node_ = yaml::kNone;
  kind kind_ = kind::kNull;
};

// The default form of a value, as messages show it (%v): numbers by yaml::NumberForm, "true",
// "false", "<nil>", a list as "[a b]", a mapping as "[{k v}]".
std::string DefaultForm(const Value& v);
// A generator setting's value written as text: as defaultForm, a null being the empty text.
std::string SettingText(const Value& v);

// What wholeNumber finds.
enum class Whole { kFits, kNotWhole, kOutOfRange };
Whole WholeNumber(const Value& v, std::int64_t& out);

struct Span {
  std::int64_t low = 0;
  std::int64_t high = 0;
};
// A range text such as "0-5"; none when it is not a range.
std::optional<Span> ParseSpan(std::string_view text);

// The hint's suggestion for a whole number written other than in plain decimal.
std::string Suggestion(std::string_view written);

class Reader {
 public:
  std::vector<recipe::Problem> problems;
  LineMap lines;
  std::vector<recipe::Unchecked> unchecked;
  // Entities whose fields could not be read (the entity or its fields were no mapping): the
  // checks do not judge references to their fields, which have their own problem.
  std::set<std::string, std::less<>> unreadFields;

  void reportOn(std::string_view where, std::int64_t line, std::string_view what, std::string_view allowed,
                std::string_view hint);
  void report(std::string_view where, std::string_view what, std::string_view allowed = {},
              std::string_view hint = {});
  void note(std::string_view where, std::string_view what, std::string_view reason);

  // Sections.
  recipe::Recipe recipe(const Value& top);
  void entities(const Value& v, recipe::Recipe& out);
  recipe::Entity entity(std::string_view name, const std::string& path, const Value& v);
  void fields(const std::string& path, const Value& v, recipe::Entity& out);
  recipe::Field field(std::string_view name, const std::string& path, const Value& v);
  void fieldKey(const std::string& path, std::string_view key, const Value& v, recipe::Field& out);
  std::vector<recipe::Rule> consistency(const std::string& path, const Value& v, std::vector<std::string>& paths);
  std::vector<recipe::Parent> parents(const std::string& path, const Value& v);
  recipe::Policy policy(const Value& v);
  recipe::Output output(const Value& v);

  // Values. Each that fails reports and gives nothing.
  std::optional<std::string> key(std::string_view where, const Value& item);
  std::optional<std::string> text(std::string_view where, const Value& v);
  std::optional<std::string> oneOf(std::string_view where, const Value& v, std::span<const std::string_view> allowed);
  bool mapping(std::string_view where, const Value& v);
  bool sequence(std::string_view where, const Value& v);
  std::vector<std::string> list(std::string_view where, const Value& v);
  std::vector<std::string> listOrOne(std::string_view where, const Value& v);
  // The listed values of a field as texts; with wholeNumbers (a field of type integer) a whole
  // number written plainly is taken as written rather than asked to be quoted.
  std::vector<std::string> valueList(std::string_view where, const Value& v, bool wholeNumbers);
  bool flag(std::string_view where, const Value& v);
  std::int64_t count(std::string_view where, const Value& v);
  std::optional<std::int64_t> maxLength(std::string_view where, const Value& v);
  std::string bound(std::string_view where, const Value& v);
  std::optional<double> share(std::string_view where, const Value& v);

  // Cross checks.
  void checkField(const recipe::Field& field, const std::string& path);
  void checkRules(const recipe::Entity& entity, const std::vector<std::string>& rulePaths);
  void checkPrimaryKey(const recipe::Entity& entity, const std::string& path);
  void checkReferences(const recipe::Recipe& recipe);
};

}  // namespace rvane::recipeyaml
