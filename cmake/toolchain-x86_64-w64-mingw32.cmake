# Cross build for 64-bit Windows; the test programs run under wine64.
set(TREVALLE_TRIPLET x86_64-w64-mingw32)
set(TREVALLE_WINE_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
