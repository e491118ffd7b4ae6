add_executable(bench_workbench ${CMAKE_CURRENT_LIST_DIR}/bench_workbench.cpp)
target_link_libraries(bench_workbench PRIVATE quorvane_workbench benchmark::benchmark)
