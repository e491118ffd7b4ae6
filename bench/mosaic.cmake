add_executable(bench_mosaic ${CMAKE_CURRENT_LIST_DIR}/bench_mosaic.cpp)
target_include_directories(bench_mosaic PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../tests/analysis)
target_link_libraries(bench_mosaic PRIVATE quorvane_workbench quorvane_exchange quorvane_analysis benchmark::benchmark)
