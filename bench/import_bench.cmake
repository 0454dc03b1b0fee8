# Voice corpus import: a 200 MiB mailbox of 50 000 messages and a chat export
# of 200 000 messages, with throughput and peak memory.
if(TARGET VoiceEngine)
  add_executable(import_bench ${CMAKE_CURRENT_LIST_DIR}/import_bench.cpp)
  target_link_libraries(import_bench PRIVATE VoiceEngine benchmark::benchmark)
  parvelle_warnings(import_bench)
endif()
