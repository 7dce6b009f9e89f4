#include "adapter/responsejson/stored.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/write.h"
#include "shared/prose.h"
#include "shared/text.h"

namespace rvane::responsejson {

namespace {

// The first name given again, in the order of the second time, or null. A row names a few
// fields, where comparing each with those before costs least; a wide one is sorted once.
const response::Field* namedTwice(std::span<const response::Field> fields) {
  constexpr std::size_t kFew = 16;
  if (fields.size() <= kFew) {
    for (std::size_t i = 1; i < fields.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (fields[i].Name == fields[j].Name) return &fields[i];
    return nullptr;
  }
  std::vector<std::size_t> order(fields.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return fields[a].Name < fields[b].Name; });
  const response::Field* first = nullptr;
  for (std::size_t k = 1; k < order.size(); ++k) {
    if (fields[order[k]].Name != fields[order[k - 1]].Name) continue;
    if (first == nullptr || order[k] < static_cast<std::size_t>(first - fields.data())) first = &fields[order[k]];
  }
  return first;
}

}  // namespace

fault::Result<std::span<const response::Field>> ReadStored(const json::Value& stored, const json::Path& at,
                                                           std::int64_t row, response::Storage& storage) {
  fault::Result<json::Object> fields = stored.AsObject(at);
  if (!fields.ok()) return std::move(fields).error();
  const std::span<response::Field> held = storage.Room<response::Field>(fields->size());
  std::size_t i = 0;
  for (const json::Member field : *fields) {
    response::Field& one = held[i++];
    one.Name = storage.Keep(field.name);
    if (field.value.IsNull()) {
      one.Null = true;
      continue;
    }
    const json::Path fieldAt = at.Member(field.name);
    fault::Result<std::string_view> text = field.value.Text(fieldAt);
    if (!text.ok()) return std::move(text).error();
    one.Text = storage.Keep(*text);
  }
  if (const response::Field* again = namedTwice(held)) {
    const std::string whose = row > 0 ? "row " + shared::Decimal(row) : std::string("the row");
    return fault::Error::New(fault::Kind::kConfig,
                             at.Subject() + " names the field " + json::Quoted(shared::Shorten(again->Name), false) +
                                 " twice, so what " + whose + " holds there is not one value");
  }
  return std::span<const response::Field>(held);
}

}  // namespace rvane::responsejson
