# dgr info: the counts, kinds, layers and extent of a diagram with layers, as text and as
# JSON; an empty diagram has no extent.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/DgrRun.cmake)

function(expect_json json expected)
  string(JSON value GET "${json}" ${ARGN})
  if(NOT value STREQUAL expected)
    message(FATAL_ERROR "JSON ${ARGN} is '${value}', not '${expected}'")
  endif()
endfunction()

run_dgr(info ${DATA}/layered.dgr)
foreach(line "Elements: 4 (3 blocks, 1 line)\n" "  TFlowDecisionBlock: 1\n" "  TDiagramLine: 1\n" "Layers: 2\n"
             "  Shapes: 2 elements\n" "  Notes: 1 element, hidden, locked\n" "  (no layer): 1 element\n"
             "Extent: 10, 10 to 320, 180 (310 x 170)\n")
  expect_in("${LAST_OUTPUT}" "${line}")
endforeach()

run_dgr(info ${DATA}/layered.dgr --json)
set(json "${LAST_OUTPUT}")
expect_json("${json}" 4 elements)
expect_json("${json}" 3 blocks)
expect_json("${json}" 1 lines)
expect_json("${json}" 1 kinds TFlowTerminalBlock)
expect_json("${json}" Notes layers 1 name)
expect_json("${json}" OFF layers 1 visible)
expect_json("${json}" 2 layers 0 elements)
expect_json("${json}" 1 withoutLayer)
expect_json("${json}" 310 extent width)
expect_json("${json}" 170 extent height)

file(WRITE ${WORK}/empty.dgr "object TvxDiagram\nend\n")
run_dgr(info ${WORK}/empty.dgr --json)
string(JSON extent_type TYPE "${LAST_OUTPUT}" extent)
expect_json("${LAST_OUTPUT}" 0 elements)
if(NOT extent_type STREQUAL "NULL")
  message(FATAL_ERROR "an empty diagram has an extent: ${LAST_OUTPUT}")
endif()
run_dgr(info ${WORK}/empty.dgr)
expect_in("${LAST_OUTPUT}" "Extent: empty\n")
