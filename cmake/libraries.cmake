# How the project's libraries are made: each sees the headers of the libraries it links and no
# others, so that an include across the layers that the targets do not allow fails to compile.

# linejoin_stage_headers(TARGET): puts the headers of the current folder on TARGET's include path
# under their path in the tree ("convert/text/utf8.h"), through a folder of the build that holds
# this one folder alone. Whoever links TARGET gets the same path, and nothing more of the tree.
function(linejoin_stage_headers target)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(stage ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${stage}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${stage}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${stage}>)
endfunction()

# linejoin_core_library(NAME SOURCES... [USES lib...] [USES_PRIVATELY lib...]): the library
# linejoin_NAME of the current folder of the core, with its alias linejoin::NAME. USES are the
# core libraries its headers need, USES_PRIVATELY those only its sources need.
function(linejoin_core_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES;USES_PRIVATELY")
  add_library(linejoin_${name} STATIC ${arg_SOURCES})
  add_library(linejoin::${name} ALIAS linejoin_${name})
  linejoin_stage_headers(linejoin_${name})
  target_compile_features(linejoin_${name} PUBLIC cxx_std_20)
  # The archive of the whole core may be linked into shared objects (the Python module); calls
  # within it stay direct, as in a program, since nothing is meant to interpose on them.
  set_target_properties(linejoin_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(linejoin_${name} PRIVATE
    $<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)
  list(TRANSFORM arg_USES PREPEND linejoin::)
  list(TRANSFORM arg_USES_PRIVATELY PREPEND linejoin::)
  target_link_libraries(linejoin_${name}
    PUBLIC ${arg_USES} linejoin_sanitizers
    PRIVATE ${arg_USES_PRIVATELY} linejoin_warnings)
  set_property(GLOBAL APPEND PROPERTY linejoin_core_libraries linejoin_${name})
endfunction()
