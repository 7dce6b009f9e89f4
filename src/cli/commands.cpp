// The verb table: each command's name, the flags it declares, its body, and, for help, the
// advice it words itself for a bad flag.

#include "cli/corrupt.h"
#include "cli/dispatch.h"
#include "cli/generate.h"
#include "cli/help.h"
#include "cli/quick.h"
#include "cli/validate.h"
#include "cli/verify.h"
#include "shared/prose.h"

namespace rvane::cli {

namespace {

// The advice for a bad flag given to help: the command it was probably meant for.
std::string helpInsteadOf(const FlagSet& set, const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--") break;
    if (arg.size() < 2 || arg[0] != '-') continue;
    const std::size_t dashes = arg[1] == '-' ? 2 : 1;
    const std::string name = arg.substr(dashes, arg.find('=') == std::string::npos ? std::string::npos
                                                                                  : arg.find('=') - dashes);
    bool known = false;
    for (const std::string& s : set.Spellings()) known = known || s == "--" + name || s == "-" + name;
    if (known) continue;
    std::vector<std::string> subjects = commandNames();
    subjects.push_back("generators");
    if (auto near = shared::Nearest(name, subjects)) return "rvane help " + *near;
    break;
  }
  return "rvane help help";
}

}  // namespace

const std::vector<verb>& verbs() {
  static const std::vector<verb> table = [] {
    std::vector<verb> t;
    t.push_back(verb{"generate", declareGenerate,
                     [](streams& out, const parsed& given) { return generateWith(out, given); }, nullptr, true});
    t.push_back(verb{"verify", nullptr, [](streams& out, const parsed& given) { return verifyWith(out, given.rest); },
                     nullptr});
    t.push_back(verb{"corrupt", declareCorrupt,
                     [](streams& out, const parsed& given) { return corruptWith(out, given); }, nullptr});
    t.push_back(verb{"validate", nullptr,
                     [](streams& out, const parsed& given) { return validateWith(out, given); }, nullptr, true});
    t.push_back(verb{"quick", declareQuick, [](streams& out, const parsed& given) { return quickWith(out, given); },
                     nullptr});
    t.push_back(verb{"help", nullptr,
                     [](streams& out, const parsed& given) { return answerHelp(out, given.rest); },
                     helpInsteadOf});
    return t;
  }();
  return table;
}

}  // namespace rvane::cli
