# Project code builds with warnings as errors; third-party code is compiled by its own targets.
function(eapack_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
