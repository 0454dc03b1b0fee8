# Prose-style analysis speed (1x and 2x inputs; see style_bench.cpp).
add_executable(style_bench ${CMAKE_CURRENT_LIST_DIR}/style_bench.cpp)
target_link_libraries(style_bench PRIVATE engine benchmark::benchmark)
