# trevalle_key_pair(NAME <name> [PUBLIC_KEY_VAR <var>])
#
# A throw-away signing key pair for the demonstration and the tests, made at
# configure time by tools/make-keys.sh (the openssl program only, so the
# Windows cross builds can make them too) into TREVALLE_KEYS_DIR: <name>.private
# and <name>.public. A pair that exists is kept, so reconfiguring leaves
# signed test data valid. <var> receives the public key text, the engine's
# UpdatePublicKey setting. Never a publisher's real key.
set(TREVALLE_KEYS_DIR ${CMAKE_BINARY_DIR}/keys)

function(trevalle_key_pair)
  cmake_parse_arguments(K "" "NAME;PUBLIC_KEY_VAR" "" ${ARGN})
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/make-keys.sh ${TREVALLE_KEYS_DIR} ${K_NAME}
                  RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot make the ${K_NAME} key pair: ${error}")
  endif()
  if(K_PUBLIC_KEY_VAR)
    file(READ ${TREVALLE_KEYS_DIR}/${K_NAME}.public key)
    string(STRIP "${key}" key)
    set(${K_PUBLIC_KEY_VAR} "${key}" PARENT_SCOPE)
  endif()
endfunction()
