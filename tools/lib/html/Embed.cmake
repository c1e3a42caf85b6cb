# Writes the HTML view's page, style and script into one C++ source as raw
# string literals, so that the tool carries them and a view file needs
# nothing beside it. Run as
#   cmake -DSOURCE_DIR=tools/lib/html -DOUTPUT=HtmlAssets.cpp -P Embed.cmake
# Refuses text that would end its literal early or is too long for one, and
# a style or script that holds the end tag of its element or "<!--" (either
# would end or upset the element in the page).
set(delimiter "docstruct_html")
set(content "// Generated from tools/lib/html by Embed.cmake; edit those files instead.\n")
string(APPEND content "namespace dstool::html {\n")
foreach(pair "kPage;view.html" "kStyle;view.css" "kScript;view.js")
  list(GET pair 0 name)
  list(GET pair 1 file)
  file(READ "${SOURCE_DIR}/${file}" text)
  string(FIND "${text}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the literal's end \")${delimiter}\"")
  endif()
  # Compilers need only support literals up to 65536 bytes (clang warns past it).
  string(LENGTH "${text}" length)
  if(length GREATER 65000)
    message(FATAL_ERROR "${file} is ${length} bytes, too long for one literal: split it")
  endif()
  string(TOLOWER "${text}" lower)
  foreach(tag "</script" "</style" "<!--")
    string(FIND "${lower}" "${tag}" found)
    if(NOT found EQUAL -1 AND NOT file STREQUAL "view.html")
      message(FATAL_ERROR "${file} holds \"${tag}\", which would end its element in the page")
    endif()
  endforeach()
  string(APPEND content "extern const char ${name}[];\n")
  string(APPEND content "const char ${name}[] = R\"${delimiter}(${text})${delimiter}\";\n")
endforeach()
string(APPEND content "}  // namespace dstool::html\n")
file(WRITE "${OUTPUT}" "${content}")
