# Tests of the beam tracer.
layout_test(lucetra_print_test LIBS lucetra SOURCES tracer/print_test.cpp)
layout_test(lucetra_trace_test LIBS lucetra SOURCES tracer/trace_test.cpp)
layout_test(lucetra_action_test LIBS lucetra SOURCES tracer/action_test.cpp)
layout_test(lucetra_interference_test LIBS lucetra SOURCES tracer/interference_test.cpp)
layout_test(lucetra_thermal_test LIBS lucetra SOURCES tracer/thermal_test.cpp)
layout_test(lucetra_cavity_test LIBS lucetra SOURCES tracer/cavity_test.cpp)
layout_test(lucetra_cavity_interference_test LIBS lucetra SOURCES tracer/cavity_interference_test.cpp)
