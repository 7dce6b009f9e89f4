#include "command/verify/verify.h"

#include <utility>

#include "adapter/catalogyaml/load.h"
#include "adapter/manifestjson/load.h"
#include "adapter/responsejson/load.h"
#include "adapter/responsejson/placing.h"
#include "app/verify/compare.h"

namespace rvane::command::verify {

fault::Result<rvane::verify::Report> Compare(const std::string& manifestPath, const std::string& responsePath,
                                             store::Reader& reader) {
  // The manifest first, so that a wrong manifest is reported even when the record is wrong too.
  // Of its entries only what the comparison reads is kept, as they are read.
  // The entries are held to the catalog they were made from, which is this build's.
  const fault::Result<catalog::Catalog>& described = catalogyaml::Load();
  if (!described.ok()) return described.error();
  rvane::verify::Promised promised;
  fault::Result<manifestjson::Envelope> envelope = manifestjson::Read(
      manifestPath, reader, *described, [&promised](const manifest::Defect& entry) { promised.Add(entry); },
      [&promised](std::size_t entries) { promised.Expect(entries); });
  if (!envelope.ok()) return envelope.error();
  promised.Close(std::move(envelope->SpecVersion), envelope->Run);
  // The record's rows are placed as they are read, and only what judging them needs is kept.
  const manifest::Tables data = manifest::Tables::Of(promised.Entities(), promised.RowsTotal(), promised.Named());
  rvane::verify::Answers answers(promised, data);
  responsejson::Placing rows(answers);
  fault::Result<responsejson::Envelope> heard = responsejson::Read(responsePath, reader, rows);
  if (!heard.ok()) return heard.error();
  return rvane::verify::Compare(promised, data, answers,
                                rvane::verify::Heard{heard->SpecVersion, heard->HasRowsTotal});
}

}  // namespace rvane::command::verify
