# The Debian packages: the program (linejoin), the library for developers (liblinejoin-dev) and
# the Python module (python3-linejoin); their manual pages, copyright files and changelogs, and
# CPack's DEB settings.
find_program(LINEJOIN_GZIP gzip REQUIRED)

# The installed programs get the hardening Debian gives its own: checked buffer functions where
# the code is optimised, and relocations made read-only at start-up. The sanitizer and fuzzer
# builds bring their own checks and keep out of it.
if(NOT LINEJOIN_SANITIZE AND NOT LINEJOIN_FUZZ)
  add_library(linejoin_hardening INTERFACE)
  target_compile_definitions(linejoin_hardening INTERFACE
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  target_link_options(linejoin_hardening INTERFACE LINKER:-z,relro,-z,now)
  get_property(linejoin_installed_targets GLOBAL PROPERTY linejoin_core_libraries)
  list(APPEND linejoin_installed_targets linejoin_cli_front linejoin-cli)
  if(LINEJOIN_BUILD_UI)
    list(APPEND linejoin_installed_targets linejoin_ui linejoin)
  endif()
  if(LINEJOIN_BUILD_PYTHON)
    list(APPEND linejoin_installed_targets linejoin_python)
  endif()
  foreach(target IN LISTS linejoin_installed_targets)
    target_link_libraries(${target} PRIVATE linejoin_hardening)
  endforeach()
endif()

# Debian wants manual pages and the changelog compressed, without a time stamp in the header.
set(linejoin_gzipped)
function(linejoin_gzip source destination)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/packaging/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${LINEJOIN_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  install(FILES ${copy}.gz DESTINATION ${destination})
  set(linejoin_gzipped ${linejoin_gzipped} ${copy}.gz PARENT_SCOPE)
endfunction()

set(linejoin_docdir ${CMAKE_INSTALL_DATADIR}/doc/linejoin)
linejoin_gzip(${PROJECT_SOURCE_DIR}/docs/man/linejoin-cli.1 ${CMAKE_INSTALL_MANDIR}/man1)
if(LINEJOIN_BUILD_UI)
  linejoin_gzip(${PROJECT_SOURCE_DIR}/docs/man/linejoin.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()
linejoin_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${linejoin_docdir})
add_custom_target(linejoin_packaging_files ALL DEPENDS ${linejoin_gzipped})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${linejoin_docdir})
# Each package carries the copyright file and the changelog in its own folder of documentation.
set(linejoin_component_packages dev:liblinejoin-dev)
if(LINEJOIN_BUILD_PYTHON)
  list(APPEND linejoin_component_packages python:python3-linejoin)
endif()
foreach(pair IN LISTS linejoin_component_packages)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

# A stripped binary still carries the compiler's notes; Debian's own packages drop them too.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program linejoin-cli $<$<BOOL:${LINEJOIN_BUILD_UI}>:linejoin>)
      execute_process(
        COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
")

set(LINEJOIN_PACKAGE_MAINTAINER "The linejoin authors <linejoin@example.org>"
  CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_PACKAGE_NAME linejoin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description begins with its own synopsis; no summary is put before them all.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${LINEJOIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LINEJOIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are read from the binaries' shared libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The menu entry, written at install time with the installed program's path, then names /usr/bin.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME linejoin)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "join the hard-wrapped lines of plain text into paragraphs
linejoin turns hard-wrapped plain text, such as an e-book whose paragraphs
are broken into short lines, into text where each paragraph runs on as one
line. It changes nothing but the line breaks that only wrap a paragraph.
.
The package holds the window program linejoin and the command line
linejoin-cli, which can also read each text's line endings, encoding, wrap
width and paragraph layout, and convert many files at a time or in place.")
# Qt's own translations, for the texts Qt draws in the window's dialogs.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS qt6-translations-l10n)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblinejoin-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_DESCRIPTION
  "join the hard-wrapped lines of plain text: static library
linejoin turns hard-wrapped plain text, such as an e-book whose paragraphs
are broken into short lines, into text where each paragraph runs on as one
line. It changes nothing but the line breaks that only wrap a paragraph.
.
This package holds the static library and its C++ headers, with the files
by which CMake (find_package(linejoin)) and pkg-config find them: unwrap a
text in memory or in pieces, convert a file or replace it safely, and read
what the analysis found.")
# What a program needs to link the library: the C++ standard library it was built against.
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  string(REGEX MATCH "^[0-9]+" linejoin_gcc_major ${CMAKE_CXX_COMPILER_VERSION})
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libstdc++-${linejoin_gcc_major}-dev | libstdc++-dev")
endif()

if(LINEJOIN_BUILD_PYTHON)
  list(APPEND CPACK_COMPONENTS_ALL python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-linejoin)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "join the hard-wrapped lines of plain text: Python 3 module
linejoin turns hard-wrapped plain text, such as an e-book whose paragraphs
are broken into short lines, into text where each paragraph runs on as one
line. It changes nothing but the line breaks that only wrap a paragraph.
.
This package holds the module linejoin for Python 3: unwrap a str or bytes,
convert a file or replace it safely, and read what the analysis found, on
many threads at once.")
  # Python compiles the module's files when the package is installed or imported, and those
  # compiled files go when it is removed, as with Debian's own modules.
  set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/python3-linejoin/postinst
    ${PROJECT_SOURCE_DIR}/packaging/python3-linejoin/prerm)
  # The extension is built for this one version of Python; its libraries come from shlibdeps.
  math(EXPR linejoin_python_next "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${linejoin_python_next})")
endif()
include(CPack)
