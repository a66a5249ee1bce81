# Tests of the stores, frame surfaces, bindings and messages.
layout_test(lucetra_stores_test LIBS lucetra SOURCES store/stores_test.cpp)
layout_test(lucetra_frame_surfaces_test LIBS lucetra SOURCES store/frame_surfaces_test.cpp)
layout_test(lucetra_bindings_test LIBS lucetra SOURCES store/bindings_test.cpp)
layout_test(lucetra_messages_test LIBS lucetra SOURCES store/messages_test.cpp)
