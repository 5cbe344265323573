orvane_add_benchmark(long_paragraph_open LIBS Qt6::Core)
add_dependencies(long_paragraph_open orvane first_frame_exit prompt_memory_probe)
target_compile_definitions(long_paragraph_open PRIVATE ORVANE_BINARY="$<TARGET_FILE:orvane>"
                                                       FIRST_FRAME_EXIT="$<TARGET_FILE:first_frame_exit>"
                                                       PROMPT_MEMORY_PROBE="$<TARGET_FILE:prompt_memory_probe>")
