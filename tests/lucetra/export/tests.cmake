# Tests of the exporters.
layout_test(export_kat_lines_test LIBS lucetra SOURCES export/kat_lines_test.cpp)
layout_test(export_finesse_walk_test LIBS lucetra SOURCES export/finesse_walk_test.cpp)
layout_test(export_finesse_entry_test LIBS lucetra SOURCES export/finesse_entry_test.cpp)
layout_test(export_vq_export_test LIBS lucetra SOURCES export/vq_export_test.cpp)
layout_test(export_vq_lines_test LIBS lucetra SOURCES export/vq_lines_test.cpp)
layout_test(export_vq_surface_test LIBS lucetra SOURCES export/vq_surface_test.cpp)
layout_test(export_vq_gfortran_test LIBS lucetra SOURCES export/vq_gfortran_test.cpp)
