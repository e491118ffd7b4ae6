add_executable(bench_mainmap ${CMAKE_CURRENT_LIST_DIR}/bench_mainmap.cpp)
target_link_libraries(bench_mainmap PRIVATE quorvane_shell benchmark::benchmark)
