# Tests of the stores, the start and end of a layout run, settings and bindings.
