# Tests of the component-data reader.
layout_test(reader_location_test LIBS lucetra SOURCES reader/location_test.cpp)
layout_test(reader_expression_test LIBS lucetra SOURCES reader/expression_test.cpp)
layout_test(reader_line_test LIBS lucetra SOURCES reader/line_test.cpp)
layout_test(reader_beam_test LIBS lucetra SOURCES reader/beam_test.cpp)
