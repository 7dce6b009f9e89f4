/*
 * Turns a recipe's output form into the writer for it, handed back as a plain sink whichever
 * concrete type was built. Fits runs checks on the same recipe without building a writer, and
 * CapabilitiesOf answers from the form alone. No state is kept between calls.
 */
#include "adapter/format/choose.h"

#include <string>

#include "adapter/format/csv.h"
#include "adapter/format/json_writer.h"
#include "adapter/format/sql.h"
#include "domain/dataset/vocabulary.h"

namespace rvane::format {

namespace {

// Takes the result apart and rebuilds it around the base type: an error is moved across, and
// ownership of a writer passes to the base pointer.
template <typename W>
fault::Result<std::unique_ptr<dataset::Sink>> asWriter(fault::Result<std::unique_ptr<W>> made) {
  if (!made.ok()) return std::move(made).error();
  return std::unique_ptr<dataset::Sink>(std::move(made).value());
}

}  // namespace

fault::Result<std::unique_ptr<dataset::Sink>> For(Files& files, const recipe::Recipe& rec,
                                                     const generate::Values& values,
                                                     const generate::Halt& stop) {
  switch (rec.Output.WrittenForm()) {
    case dataset::Form::kCSV:
      return asWriter(NewCSV(files, rec));
    case dataset::Form::kJSON:
      return asWriter(NewJSON(files, rec, stop));
    case dataset::Form::kSQL:
      return asWriter(NewSQL(files, rec, &values));
  }
  // Not reached: every form is answered above.
  return fault::Error::New(fault::Kind::kRuntime, "this build has no writer for the output form");
}

fault::Status Fits(const recipe::Recipe& rec, const generate::Values& values) {
  // The form is not looked at here; both checks get the whole recipe.
  if (fault::Status nesting = NestingCollision(rec); !nesting.ok()) return nesting;
  return SQLFits(rec, &values);
}

std::vector<capability::Name> CapabilitiesOf(dataset::Form form) {
  switch (form) {
    case dataset::Form::kCSV:
      return {capability::kFormatCSV};
    case dataset::Form::kJSON:
      return {capability::kFormatJSON};
    case dataset::Form::kSQL:
      return {};
  }
  return {};  // not reached: every form is answered above
}

}  // namespace rvane::format
