# Run as a script: cmake -DTOOL=... -DHELP2MAN=... -DGZIP=... -DOUTPUT=page.1.gz -P MakeManPage.cmake
# Writes the manual page of the command TOOL, compressed, with a section
# per subcommand taken from its --help.
get_filename_component(dir ${OUTPUT} DIRECTORY)
set(include ${dir}/man-include.h2m)
set(text "[SUBCOMMANDS]\n")
foreach(sub analyze convert dump)
  execute_process(COMMAND ${TOOL} ${sub} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${TOOL} ${sub} --help failed")
  endif()
  # Literal text for roff: backslashes escaped, no line read as a request.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" help "${help}")
  string(APPEND text ".SS \"${sub}\"\n.nf\n${help}.fi\n")
endforeach()
file(WRITE ${include} "${text}")
string(REGEX REPLACE "\\.gz$" "" page ${OUTPUT})
execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1
          "--name=document-structure analysis of recognised pages" --include=${include}
          --output=${page} ${TOOL}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${TOOL}")
endif()
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${GZIP} -9nf ${page} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip failed on ${page}")
endif()
