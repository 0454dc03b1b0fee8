# The clean-files queue with its window: a 20 MiB .docx from add to written.
if(TARGET Parvelle)
  add_executable(batch_bench ${CMAKE_CURRENT_LIST_DIR}/batch_bench.cpp)
  target_link_libraries(batch_bench PRIVATE Parvelle benchmark::benchmark)
  parvelle_warnings(batch_bench)
endif()
