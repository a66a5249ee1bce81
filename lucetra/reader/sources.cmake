# The component-data reader's sources.
