# The installed library: the whole core in one static archive, linejoin::linejoin, with its public
# headers, a CMake package (find_package(linejoin)) and a pkg-config file (linejoin.pc).
include(CMakePackageConfigHelpers)
find_package(Threads REQUIRED)

set(linejoin_objects)
get_property(linejoin_core GLOBAL PROPERTY linejoin_core_libraries)
foreach(library IN LISTS linejoin_core)
  list(APPEND linejoin_objects $<TARGET_OBJECTS:${library}>)
endforeach()
add_library(linejoin_archive STATIC ${linejoin_objects})
add_library(linejoin::linejoin ALIAS linejoin_archive)
set_target_properties(linejoin_archive PROPERTIES OUTPUT_NAME linejoin EXPORT_NAME linejoin)
target_include_directories(linejoin_archive INTERFACE
  $<BUILD_INTERFACE:${linejoin_public_headers}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# The headers need C++17; the archive was built with the project's C++20.
target_compile_features(linejoin_archive INTERFACE cxx_std_17)
target_link_libraries(linejoin_archive INTERFACE Threads::Threads
  $<BUILD_INTERFACE:linejoin_sanitizers>)

# Debian puts libraries in the folder of their architecture (lib/x86_64-linux-gnu).
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(linejoin_libdir lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
  set(linejoin_libdir ${CMAKE_INSTALL_LIBDIR})
endif()
set(linejoin_cmakedir ${linejoin_libdir}/cmake/linejoin)

install(TARGETS linejoin_archive EXPORT linejoin-targets
  ARCHIVE DESTINATION ${linejoin_libdir} COMPONENT dev)
install(FILES ${linejoin_public_header_files}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/linejoin COMPONENT dev)
install(EXPORT linejoin-targets NAMESPACE linejoin:: DESTINATION ${linejoin_cmakedir}
  COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/linejoin-config.cmake.in
  ${PROJECT_BINARY_DIR}/linejoin-config.cmake INSTALL_DESTINATION ${linejoin_cmakedir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/linejoin-config-version.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/linejoin-config.cmake
  ${PROJECT_BINARY_DIR}/linejoin-config-version.cmake
  DESTINATION ${linejoin_cmakedir} COMPONENT dev)

# The pkg-config file finds the prefix from its own place, so an installed tree may be moved.
file(RELATIVE_PATH linejoin_pc_to_prefix /${linejoin_libdir}/pkgconfig /)
string(REGEX REPLACE "/$" "" linejoin_pc_to_prefix "${linejoin_pc_to_prefix}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/linejoin.pc.in ${PROJECT_BINARY_DIR}/linejoin.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/linejoin.pc DESTINATION ${linejoin_libdir}/pkgconfig
  COMPONENT dev)

# A stripped archive still carries the compiler's notes in each object; Debian drops them.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment --remove-section=.note
              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${linejoin_libdir}/$<TARGET_FILE_NAME:linejoin_archive>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
" COMPONENT dev)
