#pragma once
// What the manifest file tests share: an envelope and entries of every shape the writer knows,
// and destinations that record or refuse what they are given. Test code only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adapter/json/sinks_test.h"
#include "adapter/json/write.h"
#include "domain/manifest/defect.h"
#include "domain/manifest/run.h"
#include "fault/error.h"

namespace rvane::manifestjson::fixture {

// The envelope of a generate run over two tables.
inline manifest::Run Envelope() {
  manifest::Run run;
  run.GeneratedAt = "2024-05-01T10:00:00Z";
  run.Seed = "42";
  run.Locale = "pl-PL";
  run.CatalogVersion = "0.1";
  run.Recipe = "shop";
  run.Tag = "nightly";
  run.RowsTotal = 15;
  run.RowsMutated = 4;
  run.Entities = {{"customer", 10}, {"orders", 5}};
  return run;
}

// An applied damage to one value.
inline manifest::Defect Applied(std::string entity, std::int64_t row, std::string field) {
  manifest::Defect d;
  d.ID = entity + "-" + std::to_string(row) + "-L2.string.empty";
  d.Location = {.Entity = std::move(entity), .Row = row, .Field = std::move(field)};
  d.Mutator = "L2.string.empty";
  d.Layer = "L2";
  d.Applied = true;
  d.ValueBefore = "Anna";
  d.HasValueBefore = true;
  d.HasValueAfter = true;  // emptied: present and empty
  d.Expectation = catalog::Expectation::kRejection;
  d.Confidence = catalog::Confidence::kSoft;  // as the catalog holds it
  d.Rationale = "Replaces a text value with the empty string.";
  return d;
}

// Every shape an entry takes: no place at all, a field without a row, an emptied value, a byte
// offset of 0, related places nested two deep, "<", ">" and "&" in values, a profile, a refusal.
inline std::vector<manifest::Defect> EveryShape() {
  manifest::Defect bom;
  bom.ID = "file-L0.bom.unexpected";
  bom.Mutator = "L0.bom.unexpected";
  bom.Layer = "L0";
  bom.Applied = true;
  bom.Expectation = catalog::Expectation::kRejection;
  bom.Confidence = catalog::Confidence::kSoft;
  bom.Rationale = "Puts a byte order mark before the first byte.";

  manifest::Defect header = bom;
  header.ID = "header-name-L0.encoding.wrong_charset";
  header.Mutator = "L0.encoding.wrong_charset";
  header.Confidence = catalog::Confidence::kHard;
  header.Location = {.Field = "name", .ByteOffset = 0, .HasByteOffset = true};
  header.ValueAfter = "Zo\xEB";  // Latin-1 bytes are what the damage writes
  header.HasValueAfter = true;

  manifest::Defect emptied = Applied("customer", 3, "email");

  manifest::Defect twin;
  twin.ID = "customer-4-L5.pk.duplicate";
  twin.Location = {.Entity = "customer",
                   .Row = 4,
                   .Related = {{.Entity = "customer", .Row = 7, .Related = {{.Path = "$.customer[6]"}}}}};
  twin.Mutator = "L5.pk.duplicate";
  twin.Layer = "L5";
  twin.Applied = true;
  twin.Expectation = catalog::Expectation::kRejection;
  twin.Confidence = catalog::Confidence::kHard;
  twin.Rationale = "Repeats a whole row.";

  manifest::Defect markup = Applied("orders", 2, "note");
  markup.ID = "orders-2-L2.string.empty";
  markup.ValueBefore = "<b>Tom & Jerry</b>\u2028\"quoted\"\\";
  markup.Profile = manifest::Profile{.Code = "E_EMPTY", .HTTPStatus = 422, .Field = "note"};

  manifest::Defect bare = Applied("orders", 5, "total");
  bare.ID = "orders-5-L2.string.empty";
  bare.Profile = manifest::Profile{};

  manifest::Defect refused;
  refused.ID = "customer-9-L3.checksum.off_by_one";
  refused.Location = {.Entity = "customer", .Row = 9, .Field = "pesel"};
  refused.Mutator = "L3.checksum.off_by_one";
  refused.Layer = "L3";
  refused.Expectation = catalog::Expectation::kRejection;
  refused.Confidence = catalog::Confidence::kHard;
  refused.Rationale = "Moves the check digit by one.";
  refused.FailureReason = "no column follows a numbering scheme with a check digit";
  refused.FailureKind = manifest::FailureKind::kSchemeNotCovered;

  return {bom, header, emptied, twin, markup, bare, refused};
}

using json::testing::Recording;
using json::testing::Refusing;

}  // namespace rvane::manifestjson::fixture
