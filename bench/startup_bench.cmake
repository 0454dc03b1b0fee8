# Start to the docked tray icon and idle resident memory of the app, against a
# bare Qt tray icon (bare_tray_icon) and CopyQ when it is installed.
if(TARGET parvelle)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  find_package(X11 REQUIRED)
  add_executable(bare_tray_icon ${CMAKE_CURRENT_LIST_DIR}/bare_tray_icon.cpp)
  target_link_libraries(bare_tray_icon PRIVATE Qt6::Widgets)
  add_executable(startup_bench ${CMAKE_CURRENT_LIST_DIR}/startup_bench.cpp)
  target_link_libraries(startup_bench PRIVATE Parvelle X11::X11 benchmark::benchmark)
  target_compile_definitions(startup_bench PRIVATE
    PARVELLE_APP="$<TARGET_FILE:parvelle>" BARE_TRAY_ICON="$<TARGET_FILE:bare_tray_icon>")
  add_dependencies(startup_bench parvelle bare_tray_icon)
endif()
