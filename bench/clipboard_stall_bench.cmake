if(TARGET Parvelle)
  add_executable(clipboard_stall_bench ${CMAKE_CURRENT_LIST_DIR}/clipboard_stall_bench.cpp)
  target_link_libraries(clipboard_stall_bench PRIVATE Parvelle benchmark::benchmark)
  # The picture it copies is the one the end-to-end tests copy.
  target_include_directories(clipboard_stall_bench PRIVATE ${CMAKE_SOURCE_DIR}/Parvelle/tests)
endif()
