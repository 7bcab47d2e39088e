# Shared by the end-to-end scripts: runs dgr and fails the test when it fails; the output
# is left in LAST_OUTPUT (and LAST_ERROR).
function(run_dgr_expecting expected_rc)
  execute_process(COMMAND ${DGR} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL expected_rc)
    message(FATAL_ERROR "dgr ${ARGN} gave ${rc}, not ${expected_rc}: ${out} ${err}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
  set(LAST_ERROR "${err}" PARENT_SCOPE)
endfunction()

function(run_dgr)
  run_dgr_expecting(0 ${ARGN})
  set(LAST_OUTPUT "${LAST_OUTPUT}" PARENT_SCOPE)
endfunction()

function(expect_in text what)
  string(FIND "${text}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected '${what}' in: ${text}")
  endif()
endfunction()
