# Tests of the component-data reader.
