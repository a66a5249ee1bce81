# Tests of the layout drawing: frames, user objects, outlines, label positions, surfaces.
layout_test(lucetra_frame_test LIBS lucetra SOURCES drawing/frame_test.cpp)
