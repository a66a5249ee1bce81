# Tests of the beam tracer.
layout_test(lucetra_gaussian_test LIBS lucetra SOURCES tracer/gaussian_test.cpp)
