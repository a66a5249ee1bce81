# Tests of the surface outlines.
layout_test(lucetra_plosic_test LIBS lucetra SOURCES outline/plosic_test.cpp)
