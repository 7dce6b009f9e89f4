#!/usr/bin/python3
"""The case rule's check on headers of its own: each lowerCamel type or free function a header
declares at namespace scope is found, at its line; what the rule leaves alone is not."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import public_names  # noqa: E402

HEADER = """#pragma once
// A header: "struct quoted;" in a comment or a string is no declaration.
#include <string>

namespace rvane::sample {

struct lowerType;
class Upper {
 public:
  void member();
 private:
  struct held {};
  int count_ = 0;
};
enum class shade { kLight };
using alias = int;
constexpr int kLimit = 3;
std::string lowerFunction(const std::string& text);
template <typename T>
T pick(T a);
int Upper(int);
bool operator==(const Upper&, const Upper&);
std::optional<struct stat> LookAt(int);
inline const char* kText = "struct quoted;";

}  // namespace rvane::sample
"""


class PublicNames(unittest.TestCase):
    def test_finds_each_lower_camel_name_at_namespace_scope(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "sample"))
            with open(os.path.join(root, "src", "sample", "sample.h"), "w") as f:
                f.write(HEADER)
            # Test code is left out.
            with open(os.path.join(root, "src", "sample", "fake_thing.h"), "w") as f:
                f.write("namespace rvane {\nstruct fakeThing;\n}\n")
            found = [line.split(": the ")[0] + " " + line.split(": the ")[1].split(" is ")[0]
                     for line in public_names.breaches(root)]
        self.assertEqual(found, [
            "src/sample/sample.h:7 type lowerType",
            "src/sample/sample.h:15 type shade",
            "src/sample/sample.h:16 type alias",
            "src/sample/sample.h:18 function lowerFunction",
            "src/sample/sample.h:20 function pick",
        ])


if __name__ == "__main__":
    unittest.main()
