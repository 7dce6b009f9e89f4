#pragma once
// A writer and a stop check for the tests of this folder: the writer keeps what it is handed and
// can fail at a chosen call; the stop check stops after a number of polls.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/generate/halt.h"
#include "domain/dataset/sink.h"
#include "fault/error.h"

namespace rvane::generate {

class KeptWriter final : public dataset::Sink {
 public:
  // Call number call (counting every call from 0) fails with failure.
  void FailAt(std::size_t call, fault::Error failure) { failing_.emplace(call, std::move(failure)); }

  fault::Status Begin(const dataset::Table& table) override {
    Tables.push_back(table);
    Records[table.Entity];
    return called("begin " + table.Entity);
  }
  fault::Status End(const dataset::Table& table) override { return called("end " + table.Entity); }
  fault::Status Finish() override { return called("finish"); }
  fault::Status Write(const dataset::Record& record) override {
    Records[Tables.back().Entity].push_back(record);
    return called("write " + Tables.back().Entity);
  }

  std::vector<std::string> Calls;  // "begin t", "write t", "end t", "finish", in order
  std::vector<dataset::Table> Tables;
  std::map<std::string, std::vector<dataset::Record>> Records;  // by table

 private:
  fault::Status called(std::string what) {
    Calls.push_back(std::move(what));
    auto failing = failing_.find(Calls.size() - 1);
    if (failing == failing_.end()) return fault::Ok();
    return failing->second;
  }
  std::map<std::size_t, fault::Error> failing_;
};

// Answers go on polls times, then the failure on every poll after.
class StopsAfter final : public Halt {
 public:
  StopsAfter(int polls, fault::Error failure) : left_(polls), failure_(std::move(failure)) {}
  fault::Status Stopped() const override {
    ++Polls;
    if (left_ > 0) {
      --left_;
      return fault::Ok();
    }
    return failure_;
  }
  mutable std::int64_t Polls = 0;

 private:
  mutable int left_;
  fault::Error failure_;
};

}  // namespace rvane::generate
