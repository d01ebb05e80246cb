#pragma once
// Owners of the CNG (bcrypt.dll) handles.
#include <windows.h>
#include <bcrypt.h>

#include "utils/win/unique_handle.h"

namespace trevalle::win {

namespace handle_traits {
inline void CloseAlgorithmProvider(BCRYPT_ALG_HANDLE handle) { BCryptCloseAlgorithmProvider(handle, 0); }
}  // namespace handle_traits

using AlgorithmHandle = UniqueHandle<handle_traits::Simple<BCRYPT_ALG_HANDLE, handle_traits::CloseAlgorithmProvider>>;
using HashHandle = UniqueHandle<handle_traits::Simple<BCRYPT_HASH_HANDLE, BCryptDestroyHash>>;
using KeyHandle = UniqueHandle<handle_traits::Simple<BCRYPT_KEY_HANDLE, BCryptDestroyKey>>;

}  // namespace trevalle::win
