# Shared part of the MinGW-w64 toolchain files. The -posix compilers are the
# ones whose libstdc++ has std::thread and std::mutex (GoogleTest needs them).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TREVALLE_TRIPLET})

set(CMAKE_C_COMPILER   ${TREVALLE_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TREVALLE_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${TREVALLE_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TREVALLE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# The programs must start on a bare Windows: no MinGW runtime DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Windows programs run under Wine of the build's architecture: the tests pass
# TREVALLE_WINE_ARCH on to tools/wine-run.sh.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
