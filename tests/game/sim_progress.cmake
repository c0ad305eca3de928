# Plays a summary with its progress shown at once and with none: standard output must be the
# same byte for byte, the progress must be on standard error, and nothing else there.
# cmake -DSIM=teahouse-sim -DARGS="option;option;..." -P sim_progress.cmake
execute_process(COMMAND ${SIM} --progress 0 ${ARGS}
                OUTPUT_VARIABLE shown_out ERROR_VARIABLE shown_err RESULT_VARIABLE shown_status)
execute_process(COMMAND ${SIM} --no-progress ${ARGS}
                OUTPUT_VARIABLE quiet_out ERROR_VARIABLE quiet_err RESULT_VARIABLE quiet_status)
if(NOT shown_status EQUAL 0 OR NOT quiet_status EQUAL 0)
  message(FATAL_ERROR "teahouse-sim failed: ${shown_status} / ${quiet_status}\n${shown_err}${quiet_err}")
endif()
if(shown_out STREQUAL "")
  message(FATAL_ERROR "no summary on standard output")
endif()
if(NOT shown_out STREQUAL quiet_out)
  message(FATAL_ERROR "the progress changed standard output:\n${shown_out}\n---\n${quiet_out}")
endif()
if(shown_out MATCHES "runs \\(")
  message(FATAL_ERROR "progress on standard output:\n${shown_out}")
endif()
if(NOT shown_err MATCHES "teahouse-sim: ([0-9]+) of ([0-9]+) runs \\(100%\\)"
   OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_MATCH_2)
  message(FATAL_ERROR "no finished progress line on standard error:\n${shown_err}")
endif()
if(NOT quiet_err STREQUAL "")
  message(FATAL_ERROR "--no-progress still wrote to standard error:\n${quiet_err}")
endif()
