// First on the core library's include path: the layer below the windows
// answers with return values and signals and never includes a widget.
#error "the core library (src/core, src/settings) must not use widgets"
