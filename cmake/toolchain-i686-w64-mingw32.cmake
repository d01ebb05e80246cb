# Cross build for 32-bit Windows, the shipped architecture. Its test programs
# run under the private 32-bit Wine that tools/wine32/setup.sh makes.
set(TREVALLE_TRIPLET i686-w64-mingw32)
set(TREVALLE_WINE_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
