// What a draw costs beside the SHA-256 it is built on. A draw hashes one message per value, so
// its cost should stay close to the fastest bare SHA-256 of a message of the same length; the
// bare paths here are OpenSSL's ways of hashing, measured in the same run so the choice in
// domain/seed/source.cpp can be checked on the machine at hand.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "domain/seed/share.h"
#include "domain/seed/draws.h"

namespace {

using rvane::seed::Coordinate;
using rvane::seed::Draws;

// A typical draw: a value of the email field of a customer.
constexpr std::string_view kSeed = "demo";
constexpr Coordinate kTypical{"customer", 12345, "email", "value"};
// The message such a draw hashes: four framed texts, the row and the round.
constexpr std::size_t kTypicalLength = 4 * 8 + 8 + 4 + kSeed.size() + kTypical.Entity.size() +
                                       kTypical.Field.size() + kTypical.Purpose.size();

std::vector<unsigned char> typicalMessage() {
  return std::vector<unsigned char>(kTypicalLength, 'm');
}

// The same with SHA-256's padding: a 0x80 byte, zeros, and the length in bits, to whole blocks.
constexpr std::size_t kTypicalPadded = (kTypicalLength + 9 + 63) / 64 * 64;
std::vector<unsigned char> paddedTypicalMessage() {
  std::vector<unsigned char> message = typicalMessage();
  message.resize(kTypicalPadded, 0);
  message[kTypicalLength] = 0x80;
  for (std::size_t i = 0; i < 8; ++i) {
    message[kTypicalPadded - 1 - i] = static_cast<unsigned char>((kTypicalLength * 8) >> (8 * i));
  }
  return message;
}

// Hashes a message of the typical length through `hash`, writing a new row into it first, as a
// draw does: an unchanged buffer would let the processor overlap one hash with the next, which
// no draw gets, since its message is written just before it is hashed.
template <class Hash>
void hashTypical(benchmark::State& state, std::vector<unsigned char> message, Hash hash) {
  std::uint64_t row = 12345;
  for (auto _ : state) {
    std::memcpy(message.data() + 28, &row, sizeof row);  // where a draw's row lies
    ++row;
    benchmark::ClobberMemory();
    hash(message.data());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Sha256OneShot(benchmark::State& state) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  hashTypical(state, typicalMessage(), [&](const unsigned char* message) {
    SHA256(message, kTypicalLength, out);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_Sha256OneShot);

void BM_Sha256EvpDigest(benchmark::State& state) {
  unsigned char out[EVP_MAX_MD_SIZE];
  hashTypical(state, typicalMessage(), [&](const unsigned char* message) {
    EVP_Digest(message, kTypicalLength, out, nullptr, EVP_sha256(), nullptr);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_Sha256EvpDigest);

// One context per thread, kept, with the algorithm fetched once: the best EVP can do.
void BM_Sha256EvpReusedContext(benchmark::State& state) {
  const std::unique_ptr<EVP_MD, decltype(&EVP_MD_free)> md(EVP_MD_fetch(nullptr, "SHA256", nullptr),
                                                           EVP_MD_free);
  thread_local const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> kCtx(EVP_MD_CTX_new(),
                                                                                 EVP_MD_CTX_free);
  unsigned char out[EVP_MAX_MD_SIZE];
  hashTypical(state, typicalMessage(), [&](const unsigned char* message) {
    EVP_DigestInit_ex(kCtx.get(), md.get(), nullptr);
    EVP_DigestUpdate(kCtx.get(), message, kTypicalLength);
    EVP_DigestFinal_ex(kCtx.get(), out, nullptr);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_Sha256EvpReusedContext);

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void BM_Sha256StackContext(benchmark::State& state) {
  unsigned char out[SHA256_DIGEST_LENGTH];
  hashTypical(state, typicalMessage(), [&](const unsigned char* message) {
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, message, kTypicalLength);
    SHA256_Final(out, &ctx);
    benchmark::DoNotOptimize(out);
  });
}
BENCHMARK(BM_Sha256StackContext);

// The way domain/seed/source.cpp hashes: the message padded in place, all blocks in one update,
// the state read from the context instead of SHA256_Final.
void BM_Sha256StackContextPadded(benchmark::State& state) {
  hashTypical(state, paddedTypicalMessage(), [&](const unsigned char* message) {
    SHA256_CTX ctx;
    SHA256_Init(&ctx);
    SHA256_Update(&ctx, message, kTypicalPadded);
    benchmark::DoNotOptimize(ctx.h);
  });
}
BENCHMARK(BM_Sha256StackContextPadded);
#pragma GCC diagnostic pop

void BM_IntN(benchmark::State& state) {
  const Draws draws{std::string(kSeed)};
  Coordinate c = kTypical;
  for (auto _ : state) {
    benchmark::DoNotOptimize(draws.IntN(c, 1000));
    ++c.Row;  // a new value each time, as a generator draws them
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntN);

// A message over the stack buffer: the allocated fallback.
void BM_IntNLongMessage(benchmark::State& state) {
  const Draws draws{std::string(128, 's')};
  const std::string entity(60, 'e'), field(30, 'f');
  Coordinate c{entity, 0, field, "value"};
  for (auto _ : state) {
    benchmark::DoNotOptimize(draws.IntN(c, 1000));
    ++c.Row;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IntNLongMessage);

// The draws of one row of the generate benchmark's people table (bench/generate/people.yaml),
// row after row, in the order a row draws them: how a run uses the draws. The argument is the
// hashing: 0 OpenSSL's, 1 the SHA instructions, which draw the next rows ahead, 2 those beside the
// vector lanes, which draw sixteen rows at once.
struct RowDraw {
  std::string_view field;
  std::string_view suffix;
  std::int64_t bound;
};
constexpr RowDraw kPeopleRow[] = {
    {"id", ":number", 999999999},       {"first_name", "", 2954},
    {"last_name", "", 473},             {"born", ":year", 78},
    {"born", ":month", 12},             {"born", ":day", 31},
    {"uuid", ":uuid", 0},               {"iban", ":iban-settlement", 10000000},
    {"iban", ":iban-account", 10000000000000000}, {"card", "", 8},
    {"city", "", 41855},                {"amount", ":number", 10000000},
    {"email", ":shape", 5},             {"email", ":numbered", 2},
    {"email", ":number", 100},          {"email", ":domain", 3},
    {"postal_code", ":postal-code", 1},
};

// One draw of a people row as the field makes it: its digest, or a number below its bound.
void draw(const Draws& draws, const Coordinate& c, const RowDraw& d) {
  if (d.bound == 0) {
    benchmark::DoNotOptimize(draws.Bytes(c, d.suffix));
  } else {
    benchmark::DoNotOptimize(draws.IntN(c, d.suffix, d.bound));
  }
}

void BM_IntNRowAfterRow(benchmark::State& state) {
  constexpr rvane::seed::Hashing kByArg[] = {rvane::seed::Hashing::kPortable, rvane::seed::Hashing::kInstructions,
                                             rvane::seed::Hashing::kVectors};
  const auto hashing = kByArg[state.range(0)];
  if (!rvane::seed::Runs(hashing)) {
    state.SkipWithError("this processor lacks the instructions of this hashing");
    return;
  }
  const Draws draws{"bench", hashing};
  std::int64_t row = 0;
  for (auto _ : state) {
    for (const RowDraw& d : kPeopleRow) draw(draws, Coordinate{"person", row, d.field, "value"}, d);
    ++row;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("rows");
}
BENCHMARK(BM_IntNRowAfterRow)->Arg(0)->Arg(1)->Arg(2);

// The same draws as a run makes them, each field's with the digests it keeps of its own
// (Coordinate::Ahead), bound once to the field's name.
void BM_IntNRowAfterRowKept(benchmark::State& state) {
  constexpr rvane::seed::Hashing kByArg[] = {rvane::seed::Hashing::kInstructions, rvane::seed::Hashing::kVectors};
  const auto hashing = kByArg[state.range(0)];
  if (!rvane::seed::Runs(hashing)) {
    state.SkipWithError("this processor lacks the instructions of this hashing");
    return;
  }
  const Draws draws{"bench", hashing};
  const std::string_view entity = "person";
  std::vector<std::unique_ptr<rvane::seed::Kept>> kept;  // by field
  std::vector<std::string_view> fields;
  std::vector<Coordinate> at;  // by draw
  for (const RowDraw& d : kPeopleRow) {
    const auto found = std::find(fields.begin(), fields.end(), d.field);
    const auto f = static_cast<std::size_t>(found - fields.begin());
    if (found == fields.end()) {
      fields.push_back(d.field);
      kept.push_back(std::make_unique<rvane::seed::Kept>());
    }
    at.push_back(Coordinate{entity, 0, fields[f], "value", kept[f].get()});
  }
  std::int64_t row = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < std::size(kPeopleRow); ++i) {
      at[i].Row = row;
      draw(draws, at[i], kPeopleRow[i]);
    }
    ++row;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("rows");
}
BENCHMARK(BM_IntNRowAfterRowKept)->Arg(0)->Arg(1);

void BM_ShareTakes(benchmark::State& state) {
  const auto share = Draws{std::string(kSeed)}.Share({"customer", 0, "email", "empty"}, 5);
  std::int64_t row = 0;
  for (auto _ : state) benchmark::DoNotOptimize(share.Takes(row++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShareTakes);

void BM_ShareWithin(benchmark::State& state) {
  const auto share = Draws{std::string(kSeed)}.Share({"customer", 0, "email", "empty"}, 5);
  std::int64_t rows = 1'000'000'000'000;
  for (auto _ : state) benchmark::DoNotOptimize(share.Within(rows++));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShareWithin);

}  // namespace
