# Finds libEMF, which ships no pkg-config file, as the imported target LibEMF::LibEMF.
find_path(LIBEMF_INCLUDE_DIR libEMF/emf.h)
find_library(LIBEMF_LIBRARY EMF)
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(LibEMF REQUIRED_VARS LIBEMF_LIBRARY LIBEMF_INCLUDE_DIR)
if(LibEMF_FOUND AND NOT TARGET LibEMF::LibEMF)
  add_library(LibEMF::LibEMF UNKNOWN IMPORTED)
  set_target_properties(LibEMF::LibEMF PROPERTIES IMPORTED_LOCATION ${LIBEMF_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${LIBEMF_INCLUDE_DIR})
endif()
