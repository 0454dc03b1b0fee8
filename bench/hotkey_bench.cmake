if(TARGET Parvelle)
  add_executable(hotkey_bench ${CMAKE_CURRENT_LIST_DIR}/hotkey_bench.cpp)
  target_link_libraries(hotkey_bench PRIVATE Parvelle benchmark::benchmark)
endif()
