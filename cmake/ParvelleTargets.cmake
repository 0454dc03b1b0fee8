# Shared compile settings and helpers for every module.

# AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer over
# every target, for `make sanitize`. Undefined behaviour is not recovered from:
# the first report ends the process, so it fails the test that met it.
# GCC's instrumentation makes -Wmaybe-uninitialized see uninitialised reads
# that are not there (in std::variant and std::vector); the plain build keeps
# that warning.
if(PARVELLE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

function(parvelle_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(PARVELLE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# parvelle_test(NAME name SOURCES ... LIBS ...)
# Builds a GoogleTest executable and registers every test in it with CTest.
function(parvelle_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  parvelle_warnings(${T_NAME})
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
