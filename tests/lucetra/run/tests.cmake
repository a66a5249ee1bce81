# Tests of the start and end of a layout run and its settings.
layout_test(lucetra_run_test LIBS lucetra SOURCES run/run_test.cpp)
