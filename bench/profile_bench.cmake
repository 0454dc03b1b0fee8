# Profile statistics and profile text over a generated corpus.
if(TARGET VoiceEngine)
  add_executable(profile_bench ${CMAKE_CURRENT_LIST_DIR}/profile_bench.cpp)
  target_link_libraries(profile_bench PRIVATE VoiceEngine benchmark::benchmark benchmark::benchmark_main)
  parvelle_warnings(profile_bench)
endif()
