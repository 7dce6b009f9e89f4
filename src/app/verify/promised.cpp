#include "app/verify/promised.h"

#include <algorithm>
#include <utility>

#include "shared/huge_pages.h"

namespace rvane::verify {

Entry Entry::Of(const manifest::Defect& d) {
  return Entry{d.Location.Entity, d.Location.Row, d.Location.Field, d.Mutator,   d.Expectation,
               d.Confidence,      d.ValueAfter,   d.HasValueAfter};
}

Promised::Promised() : texts_(std::make_unique<response::Storage>()) {}

Promised Promised::Of(const manifest::Manifest& manifest) {
  Promised promised;
  for (const manifest::Defect& d : manifest.Defects()) promised.Add(d);
  promised.Close(manifest.SpecVersion(), manifest.Run());
  return promised;
}

std::string_view Promised::keep(std::string_view& last, std::string_view text) {
  if (text != last) last = texts_->Keep(text);
  return last;
}

void Promised::Add(const manifest::Defect& d) {
  if (!few_.Repeats(d)) {
    // Gathered as they come and sorted now and then: kept sorted one insertion at a time,
    // names in no particular order would cost the square of their number. Sorting whenever
    // the names have doubled since the last time keeps the cost n log n, and the room at most
    // twice the names without repeats however often a few names recur.
    for (std::string& name : d.NameEntities()) {
      if (!name.empty()) named_.push_back(std::move(name));
    }
    if (named_.size() >= 2 * settled_ + 64) settle();
  }
  if (!d.Applied) return;
  const Entry e = Entry::Of(d);
  shared::RoomForOneMore(applied_);
  applied_.push_back(Entry{keep(lastEntity_, e.Entity), e.Row, keep(lastField_, e.Field),
                           keep(lastMutator_, e.Mutator), e.Expectation, e.Confidence, texts_->Keep(e.ValueAfter), e.HasValueAfter});
}

void Promised::settle() {
  std::sort(named_.begin(), named_.end());
  named_.erase(std::unique(named_.begin(), named_.end()), named_.end());
  settled_ = named_.size();
}

void Promised::Expect(std::size_t entries) { applied_.reserve(entries); }

void Promised::Close(std::string specVersion, const manifest::Run& run) {
  settle();
  specVersion_ = std::move(specVersion);
  rowsTotal_ = run.RowsTotal;
  fromSource_ = !run.Source.empty();
  entities_ = run.Entities;
}

}  // namespace rvane::verify
