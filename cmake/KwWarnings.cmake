# One interface target carries the project's warning flags; every target links it.
add_library(kw_warnings INTERFACE)
if(MSVC)
  target_compile_options(kw_warnings INTERFACE /W4 /permissive-)
else()
  target_compile_options(kw_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()
