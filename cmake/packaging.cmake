# The Debian package: manual pages, the copyright file and changelog, and CPack's DEB settings.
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
set(CPACK_PACKAGE_NAME linejoin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "join the hard-wrapped lines of plain text into paragraphs")
set(CPACK_PACKAGE_DESCRIPTION
  "linejoin turns hard-wrapped plain text, such as an e-book whose paragraphs
are broken into short lines, into text where each paragraph runs on as one
line. It changes nothing but the line breaks that only wrap a paragraph.
.
The package holds the window program linejoin and the command line
linejoin-cli, which can also read each text's line endings, encoding, wrap
width and paragraph layout, and convert many files at a time or in place.")
set(CPACK_PACKAGE_CONTACT "${LINEJOIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LINEJOIN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are read from the binaries' shared libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own translations, for the texts Qt draws in the window's dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The menu entry, written at install time with the installed program's path, then names /usr/bin.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
