// trevalle-publish: the publisher's tool for info files and releases. Each
// subcommand is one entry of the table below.
#include <string>
#include <string_view>
#include <vector>

#include "tools/publish/inspect_command.h"
#include "tools/publish/keygen_command.h"
#include "tools/publish/sign_command.h"
#include "tools/publish/verify_command.h"
#include "tools/publish/platform.h"

namespace {

using trevalle::publish::WriteError;
using trevalle::publish::WriteOutput;

struct Command {
  std::string_view name;
  const char* usage;
  int (*run)(const std::vector<std::string>& arguments);
};

constexpr Command kCommands[] = {
    {"inspect", trevalle::publish::kInspectUsage, trevalle::publish::RunInspect},
    {"keygen", trevalle::publish::kKeygenUsage, trevalle::publish::RunKeygen},
    {"sign", trevalle::publish::kSignUsage, trevalle::publish::RunSign},
    {"verify", trevalle::publish::kVerifyUsage, trevalle::publish::RunVerify},
};

std::string Usage() {
  std::string text = "usage:\n";
  for (const Command& command : kCommands) text += "  trevalle-publish " + std::string(command.usage) + "\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = trevalle::publish::CommandLineArguments(argc, argv);
  if (arguments.empty()) {
    WriteError(Usage());
    return 2;
  }
  if (arguments[0] == "--help" || arguments[0] == "help") {
    WriteOutput(Usage());
    return 0;
  }
  for (const Command& command : kCommands) {
    if (arguments[0] == command.name) {
      return command.run(std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    }
  }
  WriteError("trevalle-publish: unknown command \"" + arguments[0] + "\"\n" + Usage());
  return 2;
}
