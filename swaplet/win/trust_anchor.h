#pragma once
// What an elevated swap trusts: the publisher's key as the installed
// program carries it, in a place no user without administrator rights can
// change. The engine names its key in the queue; Swaplet takes it only
// when the program's file holds that very text (as the engine that was
// built with it, or a host program that passes it, does) and, when it
// outranks whoever could have written the hand-off (swaplet/rank_rule.h),
// only when neither that file nor any folder above it (nor the backup
// folder Swaplet keeps its journal in) can be changed, renamed or added to
// by those who could have written the hand-off (swaplet/win/place_rights.h).
// Otherwise the swap has no more rights than whoever could have written the
// hand-off, and the queue's key is taken as it is.
#include <cstdint>
#include <string_view>

#include "swaplet/win/file_system.h"
#include "swaplet/win/place_rights.h"
#include "swaplet/win/reason.h"

namespace trevalle::swaplet::win {

// The key (X || Y) from the queue's text `keyText`; false, with the reason,
// when it is not a key or (elevated) not one the program carries.
bool ReadTrustedKey(const Path& program, std::string_view keyText, bool elevated, std::uint8_t (&key)[64],
                    Reason& reason);

// Elevated: whether `others` can change nothing of the program file, its
// folders and the backup folder (`backupFolder`, when it exists).
bool ProtectedFromOthers(const OtherWriters& others, const Path& program, const Path& backupFolder, Reason& reason);

}  // namespace trevalle::swaplet::win
