# Warnings and size settings for the project's own targets.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(TREVALLE_WERROR)
  add_compile_options(-Werror)
endif()

if(WIN32)
  # Unicode everywhere: every text reaches Windows through the W functions.
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_compile_options(-ffunction-sections -fdata-sections)
  add_link_options(-Wl,--gc-sections)
  # Release builds are small and stripped.
  add_link_options($<$<CONFIG:MinSizeRel,Release>:-s>)
endif()

if(TREVALLE_SANITIZE AND NOT WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
