# Tests of the exporters.
layout_test(export_kat_lines_test LIBS lucetra SOURCES export/kat_lines_test.cpp)
layout_test(export_finesse_test LIBS lucetra SOURCES export/finesse_test.cpp)
