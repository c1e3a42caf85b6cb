# The manual page of the command, made from its own help at build time:
# help2man turns `docstruct --help` and `--version` into the page, and the
# help of each subcommand is added as a section of its own. Without
# help2man there is no page (the packaging test then fails).
find_program(DOCSTRUCT_HELP2MAN help2man)
find_program(DOCSTRUCT_GZIP gzip)

function(docstruct_add_man_page target name)
  if(NOT DOCSTRUCT_HELP2MAN OR NOT DOCSTRUCT_GZIP)
    message(STATUS "help2man or gzip not found: no manual page for ${name}")
    return()
  endif()
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:${target}> -DHELP2MAN=${DOCSTRUCT_HELP2MAN}
            -DGZIP=${DOCSTRUCT_GZIP} -DOUTPUT=${page} -P ${PROJECT_SOURCE_DIR}/cmake/MakeManPage.cmake
    DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/MakeManPage.cmake
    COMMENT "Manual page ${name}.1 from --help"
    VERBATIM)
  add_custom_target(${target}_man ALL DEPENDS ${page})
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
endfunction()
