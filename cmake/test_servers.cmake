# Servers that tests reach over 127.0.0.1, started once per CTest run by setup
# tests and stopped by cleanup tests. A server lives in its own folder below the
# servers' folder and leaves NAME=value lines in <folder>/<fixture>/env. The
# scripts wait up to two minutes for a server to come up or go (common.sh), so
# their time-outs are longer still.
#   apache  tests/servers/apache.sh: HTTPS with h2, authentication, redirects, cookies, WebDAV
#   tls     tests/servers/tls.sh: python ssl servers (client certificate required; a leaf for 127.0.0.1 only)
#   nginx   tests/servers/nginx.sh: HTTPS, WebDAV (dav and dav-ext modules) behind Basic
#   rclone  tests/servers/rclone.sh: HTTPS, "rclone serve webdav" behind Basic
#   ws      tests/servers/ws.sh: a scripted WebSocket server, ws and wss
set(YAT_TEST_SERVERS_DIR ${CMAKE_BINARY_DIR}/test-servers)

if(YAT_BUILD_TESTS)
  foreach(fixture IN ITEMS apache tls nginx rclone ws)
    set(script ${PROJECT_SOURCE_DIR}/tests/servers/${fixture}.sh)
    add_test(NAME servers.${fixture}.start COMMAND bash ${script} start ${YAT_TEST_SERVERS_DIR}/${fixture})
    add_test(NAME servers.${fixture}.stop COMMAND bash ${script} stop ${YAT_TEST_SERVERS_DIR}/${fixture})
    set_tests_properties(servers.${fixture}.start PROPERTIES FIXTURES_SETUP ${fixture} TIMEOUT 300
                         ENVIRONMENT "NO_PROXY=127.0.0.1,localhost,::1;no_proxy=127.0.0.1,localhost,::1")
    set_tests_properties(servers.${fixture}.stop PROPERTIES FIXTURES_CLEANUP ${fixture} TIMEOUT 300)
  endforeach()
endif()

# Gives every CTest entry of <target> the fixtures and the servers' folder
# (YAT_TEST_SERVERS). Set from a file CTest reads after the entries' list:
# list-valued properties do not pass through the listing script whole.
function(yat_require_servers target)
  if(NOT ARGN)
    return()
  endif()
  list(JOIN ARGN ";" fixtures)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_servers.cmake)
  file(WRITE ${file}
    "if(${target}_TESTS)\n"
    "  set_tests_properties(\${${target}_TESTS} PROPERTIES FIXTURES_REQUIRED \"${fixtures}\"\n"
    "    ENVIRONMENT \"YAT_TEST_SERVERS=${YAT_TEST_SERVERS_DIR};NO_PROXY=127.0.0.1,localhost,::1;"
    "no_proxy=127.0.0.1,localhost,::1\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
