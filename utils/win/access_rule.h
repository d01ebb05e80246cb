#pragma once
// Who besides the system may change a place. What a process with
// administrator rights trusts must be changeable by nobody but the system's
// own accounts (SYSTEM, the Administrators, the installer service): its
// owner is one of them, and no entry of its access list gives anyone else a
// right that changes it. The rule reads the access list itself rather than
// asking for one user's rights: for a service there is no one user, every
// user is the one to keep out. Entries that deny are not counted (they only
// take rights away), nor those that only pass on to what is made inside.
// Without the C run time (Swaplet uses it too).
#include <windows.h>

namespace trevalle::win {

// What may not be done to a file, to the folder that holds it, and to the
// folders above that (none may be renamed or replaced).
inline constexpr DWORD kChangeFile = FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER;
inline constexpr DWORD kChangeFolder =
    FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
inline constexpr DWORD kReplaceFolder = FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;

// Whether anyone but the system's accounts holds one of `rights` by
// `descriptor` (with its owner and access list).
bool OthersCanChange(PSECURITY_DESCRIPTOR descriptor, DWORD rights);

// Whether an entry of a folder's `descriptor` passes one of `rights` on to
// the files made in it, for an account `isOther` names (given `context`):
// what a swap installs there must not be changeable by those it keeps out
// of the folder itself. The creator's own entries (creator owner, creator
// group) stand for whoever makes the file, and are not counted.
bool PassesChangeToNewFiles(PSECURITY_DESCRIPTOR folder, DWORD rights, bool (*isOther)(PSID sid, const void* context),
                            const void* context);
// For isOther: anyone but the system's accounts.
bool NotSystemAccount(PSID sid, const void* context);

}  // namespace trevalle::win
