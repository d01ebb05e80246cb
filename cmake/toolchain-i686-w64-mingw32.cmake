# Cross build for 32-bit Windows, the shipped architecture. It cannot run on
# this Wine (no WoW64), so it is built and linked but never tested here.
set(TREVALLE_TRIPLET i686-w64-mingw32)
set(TREVALLE_NO_EMULATOR ON)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
