#include "adapter/format/choose.h"

#include <string>

#include "adapter/format/csv.h"
#include "adapter/format/json_writer.h"
#include "adapter/format/sql.h"
#include "domain/dataset/vocabulary.h"

namespace rvane::format {

namespace {

template <typename W>
fault::Result<std::unique_ptr<dataset::Sink>> asWriter(fault::Result<std::unique_ptr<W>> made) {
  if (!made.ok()) return std::move(made).error();
  return std::unique_ptr<dataset::Sink>(std::move(made).value());
}

}  // namespace

fault::Result<std::unique_ptr<dataset::Sink>> For(Files& files, const recipe::Recipe& rec,
                                                     const generate::Values& values,
                                                     const generate::Halt& stop) {
  const std::string& form = rec.Output.Format;
  if (form.empty() || form == "csv") return asWriter(NewCSV(files, rec));
  if (form == "json") return asWriter(NewJSON(files, rec, stop));
  if (form == "sql") return asWriter(NewSQL(files, rec, &values));
  std::string forms;
  for (const std::string_view f : dataset::Forms()) {
    if (!forms.empty()) forms += ", ";
    forms += f;
  }
  return fault::Error::New(fault::Kind::kConfig,
                           "this build writes " + forms + ", and this run asks for " + form);
}

fault::Status Fits(const recipe::Recipe& rec, const generate::Values& values) {
  if (fault::Status nesting = NestingCollision(rec); !nesting.ok()) return nesting;
  return SQLFits(rec, &values);
}

std::vector<capability::Name> CapabilitiesOf(std::string_view form) {
  if (form == "json") return {capability::kFormatJSON};
  if (form == "sql") return {};
  return {capability::kFormatCSV};
}

}  // namespace rvane::format
