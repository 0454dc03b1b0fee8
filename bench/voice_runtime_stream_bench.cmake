# Streamed chat throughput of the model runtime against the in-process fake server.
if(TARGET VoiceRuntime AND TARGET VoiceRuntime_fakeserver)
  add_executable(voice_runtime_stream_bench ${CMAKE_CURRENT_LIST_DIR}/voice_runtime_stream_bench.cpp)
  target_link_libraries(voice_runtime_stream_bench PRIVATE VoiceRuntime VoiceRuntime_fakeserver benchmark::benchmark)
  parvelle_warnings(voice_runtime_stream_bench)
endif()
