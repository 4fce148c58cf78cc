# The public key of signed updates (ORV_UPDATE_PUBLIC_KEY): written into the
# build folder and carried as resource IDR_UPDATE_KEY by res/update_key.rc2.
# Empty: no key, and the program checks no signature, as before.
set(ORV_UPDATE_KEY_RC ${CMAKE_BINARY_DIR}/generated/update_key.rc2)
set(ORV_UPDATE_KEY_FILE ${CMAKE_BINARY_DIR}/generated/update_key.txt)
if(ORV_UPDATE_PUBLIC_KEY STREQUAL "")
  set(_key_text "")
elseif(EXISTS "${ORV_UPDATE_PUBLIC_KEY}")
  file(READ "${ORV_UPDATE_PUBLIC_KEY}" _key_text)
  # A private key must never end up inside the program.
  if(NOT _key_text MATCHES "^[ \t\r\n]*-----BEGIN PUBLIC KEY-----[A-Za-z0-9+/=\r\n]+-----END PUBLIC KEY-----[ \t\r\n]*$")
    message(FATAL_ERROR "ORV_UPDATE_PUBLIC_KEY: ${ORV_UPDATE_PUBLIC_KEY} is no PEM public key "
                        "(make one with tools/sign-release.sh keygen)")
  endif()
else()
  string(REGEX REPLACE "[ \t\r\n:]" "" _key_text "${ORV_UPDATE_PUBLIC_KEY}")
  if(NOT _key_text MATCHES "^(04)?[0-9A-Fa-f]+$")
    message(FATAL_ERROR "ORV_UPDATE_PUBLIC_KEY: neither a file nor hexadecimal X||Y")
  endif()
  string(LENGTH "${_key_text}" _key_length)
  if(NOT (_key_length EQUAL 128 OR (_key_length EQUAL 130 AND _key_text MATCHES "^04")))
    message(FATAL_ERROR "ORV_UPDATE_PUBLIC_KEY: a P-256 key is 128 hexadecimal digits (X||Y), "
                        "or 130 with the leading 04; got ${_key_length}")
  endif()
endif()

if(_key_text STREQUAL "")
  file(REMOVE ${ORV_UPDATE_KEY_FILE})
  set(_key_rc "// No update key: this build checks no signature.\n")
else()
  file(WRITE ${ORV_UPDATE_KEY_FILE} "${_key_text}")
  set(_key_rc "IDR_UPDATE_KEY RCDATA \"update_key.txt\"\n")
  message(STATUS "Signed updates: the program carries the public key")
endif()
# Written only when it changes, so the resources are rebuilt only then.
file(CONFIGURE OUTPUT ${ORV_UPDATE_KEY_RC} CONTENT "${_key_rc}")
list(APPEND ORV_RC_EXTRA_DEPS ${ORV_UPDATE_KEY_RC})
if(EXISTS ${ORV_UPDATE_KEY_FILE})
  list(APPEND ORV_RC_EXTRA_DEPS ${ORV_UPDATE_KEY_FILE})
endif()
