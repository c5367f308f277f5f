# The library's public headers as its users include them ("linejoin/linejoin.h"): the API of
# include/linejoin/ and the core's headers it names, staged under one folder of the build and
# installed into one folder.
set(linejoin_public_header_files
  ${PROJECT_SOURCE_DIR}/include/linejoin/linejoin.h
  ${PROJECT_SOURCE_DIR}/convert/failures/failures.h
  ${PROJECT_SOURCE_DIR}/convert/failures/failure_line.h
  ${PROJECT_SOURCE_DIR}/convert/text/text_kinds.h)
set(linejoin_public_headers ${PROJECT_BINARY_DIR}/public)
file(MAKE_DIRECTORY ${linejoin_public_headers}/linejoin)
foreach(header IN LISTS linejoin_public_header_files)
  get_filename_component(name ${header} NAME)
  file(CREATE_LINK ${header} ${linejoin_public_headers}/linejoin/${name} SYMBOLIC)
endforeach()
