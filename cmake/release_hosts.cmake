# A release must carry the real hosts: the test default (the local simulator)
# would ship a launcher with no login page that never updates.

# Sets <out> to why <url> cannot be shipped, or to "" when it can.
function(orv_host_problem url out)
  if(url STREQUAL "")
    set(${out} "missing or empty" PARENT_SCOPE)
    return()
  endif()
  string(REGEX REPLACE "^[A-Za-z][A-Za-z0-9+.-]*://" "" rest "${url}")
  if(rest MATCHES "^\\[")
    string(REGEX REPLACE "^(\\[[^]]*\\]).*" "\\1" host "${rest}")
  else()
    string(REGEX REPLACE "[:/].*" "" host "${rest}")
  endif()
  string(TOLOWER "${host}" host)
  if(host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$" OR host STREQUAL "localhost" OR host STREQUAL "[::1]")
    set(${out} "a loopback host (${url})" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(_orv_problems "")
foreach(var ORV_LOGIN_HOST ORV_UPDATE_HOST)
  orv_host_problem("${${var}}" problem)
  if(problem)
    string(APPEND _orv_problems "\n  ${var} is ${problem}")
  endif()
endforeach()
if(_orv_problems)
  message(FATAL_ERROR
    "A release build needs the real hosts:${_orv_problems}\n"
    "Pass both, each as scheme and host, no trailing slash, e.g.\n"
    "  -DORV_LOGIN_HOST=http://login.example -DORV_UPDATE_HOST=http://update.example")
endif()
