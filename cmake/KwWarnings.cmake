# One interface target carries the project's warning flags; every target links it.
add_library(kw_warnings INTERFACE)
if(MSVC)
  target_compile_options(kw_warnings INTERFACE /W4 /permissive-)
else()
  target_compile_options(kw_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

# Instrumentation of every target, compiled and linked alike (the asan and fuzz presets set
# it); it comes on top of CMAKE_CXX_FLAGS, so flags given there stay.
set(KW_SANITIZER_FLAGS "" CACHE STRING "Sanitizer options for compiling and linking every target")
separate_arguments(kw_sanitizer_flags NATIVE_COMMAND "${KW_SANITIZER_FLAGS}")
add_compile_options(${kw_sanitizer_flags})
add_link_options(${kw_sanitizer_flags})
