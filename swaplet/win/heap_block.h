#pragma once
// A block of the process heap: Swaplet has no C library, so no malloc.
#include <windows.h>

#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {

inline void FreeHeapBlock(void* block) { HeapFree(GetProcessHeap(), 0, block); }
using HeapBlock = trevalle::win::UniqueHandle<trevalle::win::handle_traits::Simple<void*, FreeHeapBlock>>;

inline HeapBlock AllocateHeapBlock(std::size_t size) { return HeapBlock(HeapAlloc(GetProcessHeap(), 0, size)); }

}  // namespace trevalle::swaplet::win
