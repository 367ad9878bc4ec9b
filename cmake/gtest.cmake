# GoogleTest: Debian's libgtest-dev natively; for MinGW the sources of the
# googletest package, built with the cross compiler.
if(WIN32)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()

# Registers a test executable; its cases are listed at test time, so listing
# them under Wine happens in the prepared prefix, not during the build.
# Extra arguments are more test properties, e.g. FIXTURES_REQUIRED name.
function(pellaro_add_tests target)
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300 ${ARGN})
endfunction()
