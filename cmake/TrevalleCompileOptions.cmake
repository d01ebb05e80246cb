# Warnings and size settings for the project's own targets.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(TREVALLE_WERROR)
  add_compile_options(-Werror)
endif()

if(WIN32)
  # Unicode everywhere: every text reaches Windows through the W functions.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  # Nothing asks a Windows object for its type at run time (virtual functions
  # answer instead): the type information would cost 12 KB.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  # Release builds are small and stripped.
  add_link_options($<$<CONFIG:MinSizeRel,Release>:-s>)
  # Their objects carry the compiler's link-time form beside the machine code
  # (fat objects): the shipped programs are optimised as a whole when they are
  # linked (trevalle_optimise_whole_program), everything else links the
  # machine code as usual (-fno-lto: the linker would optimise whatever has
  # the form otherwise).
  add_compile_options($<$<CONFIG:MinSizeRel,Release>:-flto> $<$<CONFIG:MinSizeRel,Release>:-ffat-lto-objects>)
  add_link_options($<$<CONFIG:MinSizeRel,Release>:-fno-lto>)
endif()

# trevalle_optimise_whole_program(<target>): link-time optimisation of a
# shipped program, about a fifth of its bytes. In one partition: GCC 12
# crashes in its parallel partitions on this code.
function(trevalle_optimise_whole_program target)
  target_link_options(${target} PRIVATE
    $<$<CONFIG:MinSizeRel,Release>:-flto> $<$<CONFIG:MinSizeRel,Release>:-flto-partition=one>)
endfunction()

if(TREVALLE_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
