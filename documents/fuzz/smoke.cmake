# Runs one fuzz target for a bounded time over a copy of its seed corpus.
# -DFUZZER=<binary> -DCORPUS=<seed folder> -DLIBFUZZER=ON|OFF -DSECONDS=<n>
string(RANDOM LENGTH 8 suffix)
set(work "${CMAKE_CURRENT_BINARY_DIR}/fuzz-smoke-${suffix}")
file(MAKE_DIRECTORY "${work}")
if(LIBFUZZER)
  execute_process(COMMAND "${FUZZER}" -max_total_time=${SECONDS} -rss_limit_mb=1024 -timeout=10 "${work}" "${CORPUS}"
                  RESULT_VARIABLE rc)
else()
  execute_process(COMMAND "${FUZZER}" --seconds ${SECONDS} "${CORPUS}" RESULT_VARIABLE rc)
endif()
file(REMOVE_RECURSE "${work}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz target failed: ${rc}")
endif()
