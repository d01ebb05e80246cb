#include "utils/win/unique_handle.h"

#include <gtest/gtest.h>

namespace trevalle::win {
namespace {

// An event is the cheapest kernel object whose closing can be observed: once
// closed, its handle value no longer names an object.
bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return GetHandleInformation(h, &flags) != 0;
}

TEST(UniqueHandle, ClosesExactlyOnceAcrossMoves) {
  HANDLE raw = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(raw, nullptr);
  {
    KernelHandle first(raw);
    KernelHandle second(std::move(first));
    EXPECT_FALSE(first.valid());
    KernelHandle third;
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(IsOpen(raw));
  }
  EXPECT_FALSE(IsOpen(raw));
}

TEST(UniqueHandle, FileUsesInvalidHandleValueAsNone) {
  FileHandle none(CreateFileW(L"C:\\no\\such\\folder\\file", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(none.get(), INVALID_HANDLE_VALUE);
}

TEST(UniqueHandle, ReleaseHandsOwnershipBack) {
  KernelHandle owner(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE raw = owner.release();
  EXPECT_FALSE(owner.valid());
  EXPECT_TRUE(IsOpen(raw));
  CloseHandle(raw);
}

}  // namespace
}  // namespace trevalle::win
