# Prose-style analysis speed (1x and 2x inputs; see style_bench.cpp). With the
# document module, also the text of a 20 MiB Word package as one paragraph.
add_executable(style_bench ${CMAKE_CURRENT_LIST_DIR}/style_bench.cpp)
target_link_libraries(style_bench PRIVATE engine benchmark::benchmark)
if(TARGET documents)
  target_link_libraries(style_bench PRIVATE documents)
  target_compile_definitions(style_bench PRIVATE STYLE_BENCH_DOCUMENTS=1)
endif()
