# Shared by the end-to-end scripts: runs dgr and fails the test when it fails; the output
# is left in LAST_OUTPUT.
function(run_dgr)
  execute_process(COMMAND ${DGR} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dgr ${ARGN} failed (${rc}): ${out} ${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()
