# Tests of the layout drawing: frames, user objects, outlines, label positions, surfaces.
layout_test(lucetra_frame_test LIBS lucetra SOURCES drawing/frame_test.cpp)
layout_test(lucetra_surf_test LIBS lucetra SOURCES drawing/surf_test.cpp)
layout_test(lucetra_label_position_test LIBS lucetra SOURCES drawing/label_position_test.cpp)
layout_test(lucetra_plosic_test LIBS lucetra SOURCES drawing/plosic_test.cpp)
layout_test(lucetra_user_objects_test LIBS lucetra SOURCES drawing/user_objects_test.cpp)
layout_test(lucetra_layout_page_test LIBS lucetra SOURCES drawing/layout_page_test.cpp)
layout_test(lucetra_beam_test LIBS lucetra SOURCES drawing/beam_test.cpp)
layout_test(lucetra_stepwise_test LIBS lucetra SOURCES drawing/stepwise_test.cpp)
