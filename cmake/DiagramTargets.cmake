# Helpers that keep every subsystem's CMakeLists short and its dependencies explicit.

include(GNUInstallDirs)
# Where an installation puts our files, relative to its prefix.
set(DIAGRAM_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/diagram)
set(DIAGRAM_INSTALL_PACKAGEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/Diagram)
set(DIAGRAM_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/diagram)

# diagram_library(<name> SOURCES ... [INTERNAL ...] [DEPS ...] [QT ...] [LIBS ...])
# Creates the static library diagram_<name> from the sources of src/<name>.
# DEPS are our own libraries (short names), QT the Qt modules it uses directly.
# The headers among SOURCES are the library's public interface and are installed to
# include/diagram/<name>, except those also listed under INTERNAL: implementation details
# that no installed header may include.
function(diagram_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;INTERNAL;DEPS;QT;LIBS" ${ARGN})
  add_library(diagram_${name} STATIC ${ARG_SOURCES})
  target_include_directories(diagram_${name} PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:${DIAGRAM_INSTALL_INCLUDEDIR}>)
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(diagram_${name} PUBLIC diagram_${dep})
  endforeach()
  foreach(mod IN LISTS ARG_QT)
    target_link_libraries(diagram_${name} PUBLIC Qt6::${mod})
  endforeach()
  target_link_libraries(diagram_${name} PUBLIC ${ARG_LIBS})
  diagram_install_library(${name})
  set(headers ${ARG_SOURCES})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  if(ARG_INTERNAL)
    list(REMOVE_ITEM headers ${ARG_INTERNAL})
  endif()
  install(FILES ${headers} DESTINATION ${DIAGRAM_INSTALL_INCLUDEDIR}/${name} COMPONENT Development)
endfunction()

# Puts diagram_<name> into the exported package as Diagram::<Name>.
function(diagram_install_library name)
  string(SUBSTRING ${name} 0 1 first)
  string(SUBSTRING ${name} 1 -1 rest)
  string(TOUPPER ${first} first)
  set_target_properties(diagram_${name} PROPERTIES EXPORT_NAME ${first}${rest})
  # Code built with the sanitizers needs their run-time libraries wherever it is linked.
  if(DIAGRAM_SANITIZE)
    target_link_options(diagram_${name} INTERFACE $<INSTALL_INTERFACE:-fsanitize=address,undefined>)
  endif()
  install(TARGETS diagram_${name} EXPORT DiagramTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
endfunction()

# Writes the package that find_package(Diagram) reads: the exported targets and a config
# that finds their dependencies for the user.
function(diagram_install_package)
  include(CMakePackageConfigHelpers)
  install(EXPORT DiagramTargets NAMESPACE Diagram:: DESTINATION ${DIAGRAM_INSTALL_PACKAGEDIR}
    COMPONENT Development)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/DiagramConfig.cmake.in
    ${PROJECT_BINARY_DIR}/DiagramConfig.cmake INSTALL_DESTINATION ${DIAGRAM_INSTALL_PACKAGEDIR})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/DiagramConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/DiagramConfig.cmake ${PROJECT_BINARY_DIR}/DiagramConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/FindLibEMF.cmake
    DESTINATION ${DIAGRAM_INSTALL_PACKAGEDIR} COMPONENT Development)
endfunction()

# diagram_test(<name> SOURCES ... DEPS ...)
# A GoogleTest executable whose cases are registered with CTest at test time
# (discovery at build time would start a QApplication without a display).
function(diagram_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(test_${name} PRIVATE diagram_${dep})
  endforeach()
  target_link_libraries(test_${name} PRIVATE diagram_test_support ${ARG_LIBS})
  target_compile_definitions(test_${name} PRIVATE DIAGRAM_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# diagram_bench(<name> SOURCES ... DEPS ...)
function(diagram_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  foreach(dep IN LISTS ARG_DEPS)
    target_link_libraries(bench_${name} PRIVATE diagram_${dep})
  endforeach()
  target_link_libraries(bench_${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
endfunction()
