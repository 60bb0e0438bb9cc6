# Writes OUTPUT: the file TEMPLATE with the line that holds the word MARKER replaced by what
# "TOOL help TOOL_ARGUMENT" prints, so that a manual page or a completion script says what
# the program's own command descriptions say. Run with cmake -P at build time.
foreach(variable TOOL TOOL_ARGUMENT TEMPLATE MARKER OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "FillFromTool: ${variable} is not set")
  endif()
endforeach()

execute_process(COMMAND ${TOOL} help ${TOOL_ARGUMENT}
  OUTPUT_VARIABLE generated RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR generated STREQUAL "")
  message(FATAL_ERROR "${TOOL} help ${TOOL_ARGUMENT} failed (${status}): ${errors}")
endif()
file(READ ${TEMPLATE} text)
string(REGEX MATCH "[^\n]*${MARKER}[^\n]*\n" line "${text}")
if(line STREQUAL "")
  message(FATAL_ERROR "${TEMPLATE}: no line with ${MARKER}")
endif()
# A plain replacement: the generated text is full of backslashes.
string(REPLACE "${line}" "${generated}" text "${text}")
file(WRITE ${OUTPUT} "${text}")
