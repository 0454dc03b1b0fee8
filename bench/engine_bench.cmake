# Speed of the text engine: find, clean and normalisation over generated text.
if(TARGET engine)
  add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE engine benchmark::benchmark)
  parvelle_warnings(engine_bench)
endif()
