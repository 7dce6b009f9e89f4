// Build-time tool: reads the built-in catalog document as a run would and writes it out as the
// C++ source of Compiled() (adapter/catalogyaml/compiled.h), so that a run need not read the YAML.
//
//   rvane_cataloggen <out-file>
//
// Where the document is refused, or holds a value code cannot give back exactly, the source
// gives nothing and every run reads the document itself, refusal and all. The output is
// rewritten only when its content changes.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "adapter/catalogyaml/compiled.h"
#include "adapter/catalogyaml/load.h"
#include "embed/changed.h"

namespace rvane::catalogyaml {

// The generator is what compiles the document, so it has no compiled form to start from.
std::optional<CompiledDocument> Compiled() { return std::nullopt; }

}  // namespace rvane::catalogyaml

namespace {

using rvane::catalog::Entry;

// A string literal of exactly these bytes: every byte outside printable ASCII, and the quote and
// the backslash, as three octal digits, which no following digit can extend.
std::string text(const std::string& bytes) {
  std::string out = "\"";
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof escaped, "\\%03o", c);
    out += escaped;
  }
  return out + "\"s";
}

std::string texts(const std::vector<std::string>& items) {
  std::string out = "{";
  for (const std::string& item : items) out += (out.size() > 1 ? ", " : "") + text(item);
  return out + "}";
}

std::string covered(const std::vector<rvane::catalog::Covered>& items) {
  std::string out = "{";
  for (const rvane::catalog::Covered& item : items) {
    out += (out.size() > 1 ? ", " : "") + std::string("{static_cast<catalog::Cover>(") +
           std::to_string(static_cast<unsigned>(item.Is)) + "), " + text(item.Name) + "}";
  }
  return out + "}";
}

// A default as code, or nothing for a decimal number a literal cannot write.
std::optional<std::string> scalar(const rvane::catalog::Scalar& value) {
  if (const auto* t = std::get_if<std::string>(&value)) return "catalog::Scalar(std::in_place_index<1>, " + text(*t) + ")";
  if (const auto* n = std::get_if<std::int64_t>(&value)) {
    // The least value's digits, negated, name no literal of the type.
    const std::string whole = *n == std::numeric_limits<std::int64_t>::min()
                                  ? "std::numeric_limits<std::int64_t>::min()"
                                  : "std::int64_t{" + std::to_string(*n) + "}";
    return "catalog::Scalar(std::in_place_index<2>, " + whole + ")";
  }
  if (const auto* d = std::get_if<double>(&value)) {
    if (!std::isfinite(*d)) return std::nullopt;
    char digits[64];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, std::fabs(*d), std::chars_format::hex);
    return "catalog::Scalar(std::in_place_index<3>, " + std::string(std::signbit(*d) ? "-" : "") + "0x" +
           std::string(digits, end.ptr) + ")";
  }
  if (const auto* b = std::get_if<bool>(&value)) return std::string("catalog::Scalar(std::in_place_index<4>, ") + (*b ? "true" : "false") + ")";
  return std::string("catalog::Scalar()");
}

// The statements that add one entry, or nothing when a value cannot be written exactly.
std::optional<std::string> entry(const Entry& e) {
  std::ostringstream out;
  out << "  {\n    catalog::Entry& e = d.Entries.emplace_back();\n"
      << "    e.ID = " << text(e.ID) << ";\n"
      << "    e.Layer = " << text(e.Layer) << ";\n"
      << "    e.Summary = " << text(e.Summary) << ";\n"
      << "    e.AppliesTo.FieldTypes = " << covered(e.AppliesTo.FieldTypes) << ";\n"
      << "    e.AppliesTo.Formats = " << covered(e.AppliesTo.Formats) << ";\n"
      << "    e.AppliesTo.Providers = " << covered(e.AppliesTo.Providers) << ";\n";
  for (const rvane::catalog::Parameter& p : e.Parameters) {
    const std::optional<std::string> given = scalar(p.Default);
    if (!given) return std::nullopt;
    out << "    e.Parameters.push_back({" << text(p.Name) << ", " << text(p.Description) << ", " << *given << "});\n";
  }
  std::vector<std::string> needed;
  for (const rvane::capability::Name& name : e.Requires) needed.push_back(name.Text());
  out << "    e.Expectation = static_cast<catalog::Expectation>(" << static_cast<unsigned>(e.Expectation) << ");\n"
      << "    e.Confidence = static_cast<catalog::Confidence>(" << static_cast<unsigned>(e.Confidence) << ");\n"
      << "    e.Reversible = " << (e.Reversible ? "true" : "false") << ";\n"
      << "    e.Requires = " << texts(needed) << ";\n"
      << "    e.Example = {" << text(e.Example.Before) << ", " << text(e.Example.After) << ", "
      << text(e.Example.Note) << "};\n"
      << "    e.ApplicabilityCondition = " << text(e.ApplicabilityCondition) << ";\n"
      << "    e.Limitation = " << text(e.Limitation) << ";\n  }\n";
  return out.str();
}

// The body of Compiled(): the catalog as it was read, or nothing.
std::string body() {
  const rvane::fault::Result<rvane::catalog::Catalog>& read = rvane::catalogyaml::Load();
  if (!read.ok()) return "  return std::nullopt;  // refused: each run reads the document and says why\n";
  std::ostringstream out;
  out << "  CompiledDocument d;\n"
      << "  d.Version = " << text(read->Version()) << ";\n"
      << "  d.Status = " << text(read->Status()) << ";\n"
      << "  d.Entries.reserve(" << read->Entries().size() << ");\n";
  for (const Entry& e : read->Entries()) {
    const std::optional<std::string> made = entry(e);
    if (!made) return "  return std::nullopt;  // a value code cannot write exactly: each run reads the document\n";
    out << *made;
  }
  out << "  return d;\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: rvane_cataloggen <out-file>\n";
    return 2;
  }
  const std::string path = argv[1];
  const std::string source =
      "// Generated by rvane_cataloggen from the built-in catalog document; do not edit.\n"
      "#include \"adapter/catalogyaml/compiled.h\"\n\n"
      "#include <cstdint>\n#include <limits>\n#include <string>\n#include <utility>\n#include <variant>\n\n"
      "namespace rvane::catalogyaml {\n\nusing namespace std::string_literals;\n\n"
      "std::optional<CompiledDocument> Compiled() {\n" +
      body() + "}\n\n}  // namespace rvane::catalogyaml\n";

  return rvane::embed::WriteIfChanged(path, source, "cataloggen");
}
