#pragma once
// The verify comparison: did the application under test do with each damaged value what the
// expectation manifest says it should? It places every answer of a response record on a row
// of the manifest's dataset, judges every applied defect by the answer for its row, and
// reports the rows nobody answered, the rows refused that nothing was done to, and what the
// two documents leave open.

#include "domain/manifest/tables.h"
#include "app/verify/place.h"
#include "app/verify/promised.h"
#include "app/verify/report.h"
#include "domain/manifest/manifest.h"
#include "domain/response/record.h"
#include "fault/result.h"

namespace rvane::verify {

// Both documents must be sound: the manifest one that passed manifest::New's checks (and the
// reader's entity rule), the record without Problems(). The only failure is a record that
// cannot be placed on the dataset (CONFIG, naming every reason at once); everything else the
// comparison finds is a finding, an unsettled entry or a limit of the report.
fault::Result<Report> Compare(const Promised& promised, const response::Record& actual);
// What the comparison reads of the record besides its rows.
struct Heard {
  std::string_view SpecVersion;
  bool HasRowsTotal = false;
};
// The same for a record whose rows were placed as they were read: data is the dataset of
// promised, answers hold every row of the record, and the record has no problems (Problems).
fault::Result<Report> Compare(const Promised& promised, const manifest::Tables& data, const Answers& answers,
                              const Heard& heard);
// The same for a whole manifest, through what the comparison keeps of it.
fault::Result<Report> Compare(const manifest::Manifest& promised, const response::Record& actual);

}  // namespace rvane::verify
