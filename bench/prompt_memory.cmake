# Whole-process resident memory of Prompt mode, for any build of the program: see
# prompt_memory_probe.cpp.
add_library(prompt_memory_probe MODULE prompt_memory_probe.cpp)
target_link_libraries(prompt_memory_probe PRIVATE Qt6::Widgets)
