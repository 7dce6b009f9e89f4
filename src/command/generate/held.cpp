/*
 * Collects a run's output in memory: Create hands the writer a raw pointer to a buffer this object
 * goes on owning, the writer fills it, and files() copies the texts out. The pointer is good only
 * while this object lives.
 */
#include "command/generate/held.h"

namespace rvane::command::generate {

// Appends what is written; closing does nothing.
class Held::kept final : public format::WriteCloser {
 public:
  fault::Status Write(std::string_view bytes) override {
    text_ += bytes;
    return fault::Ok();
  }
  fault::Status Close() override { return fault::Ok(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Defined here because the map's destructor needs the complete kept, which the header only
// declares.
Held::Held() = default;
Held::~Held() = default;

fault::Result<format::WriteCloser*> Held::Create(std::string_view name) {
  auto file = std::make_unique<kept>();
  format::WriteCloser* handed = file.get();
  asked_.emplace_back(name);
  auto at = held_.find(name);
  if (at == held_.end()) {
    held_.emplace(std::string(name), std::move(file));
  } else {
    replaced_.push_back(std::move(at->second));
    at->second = std::move(file);
  }
  return handed;
}

std::vector<File> Held::files() const {
  std::vector<File> out;
  out.reserve(held_.size());
  for (const auto& [name, file] : held_) out.push_back({name, file->text()});
  return out;
}

}  // namespace rvane::command::generate
