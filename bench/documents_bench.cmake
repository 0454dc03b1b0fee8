# Speed and memory of the document module: a 20 MiB .docx and a 20 MiB .md.
if(TARGET documents AND TARGET engine)
  add_executable(documents_bench ${CMAKE_CURRENT_LIST_DIR}/documents_bench.cpp)
  target_link_libraries(documents_bench PRIVATE documents benchmark::benchmark)
  parvelle_warnings(documents_bench)
endif()
