orvane_add_benchmark(long_paragraph_open LIBS Qt6::Core)
add_dependencies(long_paragraph_open orvane)
target_compile_definitions(long_paragraph_open PRIVATE ORVANE_BINARY="$<TARGET_FILE:orvane>")
