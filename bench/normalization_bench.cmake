# NFC and NFKC throughput of the text engine.
if(TARGET engine)
  add_executable(normalization_bench ${CMAKE_CURRENT_LIST_DIR}/normalization_bench.cpp)
  target_link_libraries(normalization_bench PRIVATE engine benchmark::benchmark)
  parvelle_warnings(normalization_bench)
endif()
