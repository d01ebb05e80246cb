# trevalle_add_test(NAME <name> TARGET <target> [ARGS ...] [TIMEOUT s] [LABELS ...])
#
# Registers a test program with ctest. Windows test programs run under Wine
# of the build's architecture (the toolchain's emulator and its
# TREVALLE_WINE_ARCH) in the build folder's own prefix; the "wine"
# fixture boots that prefix and an Xvfb display once per ctest run, with all
# standard streams detached so Wine's background services never hold ctest's
# output pipe open.
#
# The label "long" marks tests that take minutes under the emulated 32-bit
# Wine; tools/test.sh leaves them out of the i686 run unless asked for all.
set(TREVALLE_WINE_ROOT ${CMAKE_BINARY_DIR}/wine)
set(TREVALLE_WINE_ENVIRONMENT TREVALLE_WINE_ROOT=${TREVALLE_WINE_ROOT} TREVALLE_WINE_ARCH=${TREVALLE_WINE_ARCH})

function(trevalle_add_test)
  cmake_parse_arguments(T "" "NAME;TARGET;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_TARGET} ${T_ARGS})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(WIN32)
    set_tests_properties(${T_NAME} PROPERTIES
      FIXTURES_REQUIRED wine
      RESOURCE_LOCK wine-desktop
      ENVIRONMENT "${TREVALLE_WINE_ENVIRONMENT};TREVALLE_SOURCE_DIR=${CMAKE_SOURCE_DIR};TREVALLE_BINARY_DIR=${CMAKE_BINARY_DIR}")
  endif()
endfunction()

if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  enable_testing()
  add_test(NAME wine.start COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-session.sh start ${TREVALLE_WINE_ROOT})
  add_test(NAME wine.stop COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-session.sh stop ${TREVALLE_WINE_ROOT})
  # Making a 32-bit prefix under qemu takes about a minute.
  set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300
                       ENVIRONMENT "${TREVALLE_WINE_ENVIRONMENT}")
  set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60
                       ENVIRONMENT "${TREVALLE_WINE_ENVIRONMENT}")
endif()
