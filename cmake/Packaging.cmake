# Debian packages, made with `cpack` in the build folder (after a build):
#   libdocstruct<major>  the shared library (named after its soname)
#   libdocstruct-dev     the header, the CMake package, the pkg-config file
#                        and the unversioned link to the library
#   docstruct-tools      the command with its manual page
# Each package's synopsis is the project's description. The packages
# install below /usr; their shared-library dependencies are found by
# dpkg-shlibdeps, and the library package gets a shlibs file.
set(DOCSTRUCT_LIB_PACKAGE libdocstruct${PROJECT_VERSION_MAJOR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME docstruct)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "docstruct developers <docstruct@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_COMPONENTS_ALL lib dev)
if(TARGET docstruct_cli)
  list(APPEND CPACK_COMPONENTS_ALL tools)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY "=")
# Installed programs and libraries carry no debugging information.
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_LIB_PACKAGE_NAME ${DOCSTRUCT_LIB_PACKAGE})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_DESCRIPTION
    "The shared library. It works out the layout of a recognised page
(header and footer, text blocks, titles, columns, articles, paragraphs,
words; horizontal and vertical writing) from its regions, lines and
characters.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libdocstruct-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "${DOCSTRUCT_LIB_PACKAGE} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "The development files: the C header, the CMake package
(find_package(docstruct)) and the pkg-config file (docstruct) of the
shared library.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME docstruct-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION text)
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "The command-line tool, docstruct: analyses pages given as JSON page
descriptions, raw node files, hOCR, ALTO, PAGE XML or TSV word lists and
writes their structure as text, JSON, SVG, ALTO, PAGE XML or hOCR.")

include(CPack)

# The packaging test builds the packages, unpacks them into a scratch
# root and builds C programs against them there. Sanitizer builds make no
# packages worth testing.
if(DOCSTRUCT_BUILD_TESTS AND TARGET docstruct_cli AND NOT DOCSTRUCT_SANITIZE)
  add_test(NAME package.debian
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/package_test.sh ${PROJECT_BINARY_DIR}
                   ${PROJECT_SOURCE_DIR}/tests/package/consumer ${DOCSTRUCT_LIB_PACKAGE} ${PROJECT_VERSION}
                   ${CMAKE_INSTALL_LIBDIR})
  # Run alone: cpack installs from the build folder that other tests read.
  set_tests_properties(package.debian PROPERTIES LABELS package TIMEOUT 300 RUN_SERIAL TRUE)
endif()
