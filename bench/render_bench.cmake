# The design renders: the whole catalogue's wall time against its settle-time floor.
if(TARGET Parvelle)
  add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
  target_link_libraries(render_bench PRIVATE Parvelle benchmark::benchmark)
endif()
