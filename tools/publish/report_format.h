#pragma once
// The inspector's two outputs: readable text and one JSON object.
#include <string>

#include "tools/publish/inspection.h"

namespace trevalle::publish {

std::string FormatInspectionText(const Inspection& inspection, const InspectOptions& options);
std::string FormatInspectionJson(const Inspection& inspection, const InspectOptions& options);

}  // namespace trevalle::publish
