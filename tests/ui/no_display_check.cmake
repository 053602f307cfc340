# Runs PROGRAM with no display in its environment; it must exit with 1 and name xvfb-run.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{QT_QPA_PLATFORM})
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err
                TIMEOUT 20)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "exit status ${status}, expected 1\n${out}${err}")
endif()
if(NOT err MATCHES "no display" OR NOT err MATCHES "xvfb-run -a ")
  message(FATAL_ERROR "unexpected message:\n${err}")
endif()
message(STATUS "${err}")

# Asking only for the version or the help needs no display.
foreach(option --version --help)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE status OUTPUT_VARIABLE out
                  ERROR_VARIABLE err TIMEOUT 20)
  if(NOT status EQUAL 0 OR NOT out MATCHES "orvane-decoder")
    message(FATAL_ERROR "${option} without a display: exit status ${status}\n${out}${err}")
  endif()
endforeach()
