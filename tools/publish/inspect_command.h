#pragma once
// trevalle-publish inspect: what the engine reads from an info file.
#include <optional>
#include <string>
#include <vector>

#include "tools/publish/inspection.h"

namespace trevalle::publish {

inline constexpr const char* kInspectUsage =
    "inspect INFOFILE [--by number|date] [--local-version V] [--local-date MM/DD/YYYY]\n"
    "        [--today MM/DD/YYYY] [--app-folder PATH] [--key KEYNAME.public] [--json]";

struct InspectRequest {
  std::string infoFile;
  InspectOptions options;
  std::optional<std::string> keyFile;  // checks the signature with this public key
  bool json = false;
};

// The request the arguments (those after "inspect") make; nothing, with
// `error` set, when they are not valid. `today` stands in when --today is
// not given; the local date defaults to today, as the engine's does.
std::optional<InspectRequest> ParseInspectArguments(const std::vector<std::string>& arguments, double today,
                                                    std::string& error);

// Exit code: 0 when the file was read, 1 when it could not be, 2 for
// arguments that are not valid.
int RunInspect(const std::vector<std::string>& arguments);

}  // namespace trevalle::publish
