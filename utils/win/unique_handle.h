#pragma once
// One move-only owner for every kind of Windows handle. Each kind is a small
// traits struct (its invalid value and how to close it) plus a one-line alias,
// so a handle is closed exactly once on every path.
#include <windows.h>
#include <wininet.h>

#include <utility>

namespace trevalle::win {

template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() noexcept = default;
  explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  [[nodiscard]] Handle get() const noexcept { return handle_; }
  [[nodiscard]] bool valid() const noexcept { return handle_ != Traits::invalid(); }
  explicit operator bool() const noexcept { return valid(); }

  Handle release() noexcept { return std::exchange(handle_, Traits::invalid()); }
  void reset(Handle handle = Traits::invalid()) noexcept {
    Handle old = std::exchange(handle_, handle);
    if (old != Traits::invalid()) Traits::close(old);
  }

 private:
  Handle handle_ = Traits::invalid();
};

namespace handle_traits {
template <typename H, auto Close, H Invalid = H{}>
struct Simple {
  using Handle = H;
  static Handle invalid() noexcept { return Invalid; }
  static void close(Handle h) noexcept { Close(h); }
};
struct File {
  using Handle = HANDLE;
  static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) noexcept { CloseHandle(h); }
};
struct Find {
  using Handle = HANDLE;
  static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static void close(Handle h) noexcept { FindClose(h); }
};
template <typename Interface>
void ReleaseInterface(Interface* object) noexcept {
  object->Release();
}
}  // namespace handle_traits

// Kernel objects whose "none" is NULL: processes, threads, events, mappings.
using KernelHandle = UniqueHandle<handle_traits::Simple<HANDLE, CloseHandle>>;
// CreateFile's "none" is INVALID_HANDLE_VALUE.
using FileHandle = UniqueHandle<handle_traits::File>;
using FindHandle = UniqueHandle<handle_traits::Find>;
using RegKey = UniqueHandle<handle_traits::Simple<HKEY, RegCloseKey>>;
using InternetHandle = UniqueHandle<handle_traits::Simple<HINTERNET, InternetCloseHandle>>;
using GdiObject = UniqueHandle<handle_traits::Simple<HGDIOBJ, DeleteObject>>;
using IconHandle = UniqueHandle<handle_traits::Simple<HICON, DestroyIcon>>;
using ModuleHandle = UniqueHandle<handle_traits::Simple<HMODULE, FreeLibrary>>;
using LocalMemory = UniqueHandle<handle_traits::Simple<HLOCAL, LocalFree>>;
// A COM interface pointer, released once.
template <typename Interface>
using ComPtr = UniqueHandle<handle_traits::Simple<Interface*, handle_traits::ReleaseInterface<Interface>>>;
using WindowHandle = UniqueHandle<handle_traits::Simple<HWND, DestroyWindow>>;

}  // namespace trevalle::win
