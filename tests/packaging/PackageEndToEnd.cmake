# The development package as a user gets it: installed into a fresh prefix, its headers
# complete and nothing private or test-only in it, and the example host program configured
# with find_package(Diagram), built and run against it.
file(REMOVE_RECURSE ${WORK}/prefix)
set(prefix ${WORK}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${rc}):\n${out}\n${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} --component Development)

# Every header an installed header includes with quotes is installed too.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include/diagram ${prefix}/include/diagram/*.h)
list(LENGTH headers count)
if(count LESS 20)
  message(FATAL_ERROR "only ${count} headers were installed: ${headers}")
endif()
foreach(header IN LISTS headers)
  file(STRINGS ${prefix}/include/diagram/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" included "${line}")
    get_filename_component(folder ${header} DIRECTORY)
    if(NOT EXISTS ${prefix}/include/diagram/${included} AND NOT EXISTS ${prefix}/include/diagram/${folder}/${included})
      message(FATAL_ERROR "${header} includes \"${included}\", which is not installed")
    endif()
  endforeach()
endforeach()
# Nothing of the tests, benchmarks or fuzz targets, and no programs in a development install.
file(GLOB_RECURSE everything RELATIVE ${prefix} ${prefix}/*)
foreach(file IN LISTS everything)
  if(file MATCHES "(^|/)(test|bench|fuzz|gtest|gmock)[^/]*$" OR file MATCHES "^bin/")
    message(FATAL_ERROR "the development package holds ${file}")
  endif()
endforeach()

# The example, the way a user builds it.
set(launcher)
if(LAUNCHER)
  set(launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER})
endif()
run(${CMAKE_COMMAND} -S ${EXAMPLE} -B ${WORK}/example -G ${GENERATOR} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CXX} ${launcher} -DCMAKE_PREFIX_PATH=${prefix})
run(${CMAKE_COMMAND} --build ${WORK}/example)
run(${WORK}/example/widget-host ${DATA}/two-blocks.dgr --quit)
if(NOT LAST_OUTPUT MATCHES "The designer opened on the host's diagram\nThe diagram holds 3 elements")
  message(FATAL_ERROR "the example host said: ${LAST_OUTPUT}")
endif()
