# Tests of the component-data reader.
layout_test(reader_location_test LIBS lucetra SOURCES reader/location_test.cpp)
layout_test(reader_expression_test LIBS lucetra SOURCES reader/expression_test.cpp)
layout_test(reader_line_test LIBS lucetra SOURCES reader/line_test.cpp)
layout_test(reader_beam_test LIBS lucetra SOURCES reader/beam_test.cpp)
layout_test(reader_values_test LIBS lucetra SOURCES reader/values_test.cpp)
layout_test(reader_sources_test LIBS lucetra SOURCES reader/sources_test.cpp)
layout_test(reader_input_test LIBS lucetra SOURCES reader/input_test.cpp)
layout_test(reader_whole_fuzz_test LIBS lucetra SOURCES reader/whole_reader_fuzz_test.cpp)
layout_test(reader_random_lines_test LIBS lucetra SOURCES reader/random_lines_test.cpp reader/fuzz/reader_fuzz.cpp)

# The same pass as a libFuzzer target, for long runs under clang:
#   CXX=clang++ cmake -S . -B build-fuzz -DLAYOUT_FUZZ=ON && build-fuzz/tests/lucetra/reader_fuzz -max_total_time=60
option(LAYOUT_FUZZ "Build the reader's libFuzzer target (clang only)" OFF)
if(LAYOUT_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(reader_fuzz reader/fuzz/libfuzzer_main.cpp reader/fuzz/reader_fuzz.cpp)
  target_compile_options(reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(reader_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(reader_fuzz PRIVATE lucetra)
  target_compile_options(lucetra PRIVATE -fsanitize=fuzzer-no-link,address,undefined)
endif()

# Surfaces: geometry, names, coefficients, gratings and the closing of components.
layout_test(reader_surfaces_parts_test LIBS lucetra SOURCES reader/surfaces_parts_test.cpp)
layout_test(reader_surfaces_geometry_test LIBS lucetra SOURCES reader/surfaces_geometry_test.cpp)
layout_test(reader_surfaces_lines_test LIBS lucetra SOURCES reader/surfaces_lines_test.cpp)
layout_test(reader_surfaces_closing_test LIBS lucetra SOURCES reader/surfaces_closing_test.cpp)
# Whole files of surfaces and components (fixtures in reader/data/surf_*.lqd).
layout_test(reader_surfaces_input_test LIBS lucetra SOURCES reader/surfaces_input_test.cpp)
layout_test(reader_surfaces_random_lines_test LIBS lucetra SOURCES reader/surfaces_random_lines_test.cpp
            reader/fuzz/surfaces_fuzz.cpp)

# The surface side as a libFuzzer target:
#   build-fuzz/tests/lucetra/surfaces_fuzz -max_total_time=60
if(LAYOUT_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(surfaces_fuzz reader/fuzz/surfaces_libfuzzer_main.cpp reader/fuzz/surfaces_fuzz.cpp)
  target_compile_options(surfaces_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(surfaces_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(surfaces_fuzz PRIVATE lucetra qvplot qvutil)
endif()
layout_test(reader_settings_test LIBS lucetra SOURCES reader/settings_test.cpp)
layout_test(reader_free_format_test LIBS lucetra SOURCES reader/free_format_test.cpp)
