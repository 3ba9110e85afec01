# The built mubtool (under Wine in the Windows build) packs Chinese texts given
# on its command line, inspects the package back as JSON, and reports damaged
# and format-error packages with their exit codes.
# Inputs: MUBTOOL, FIXTURES, WORK, EMULATOR (empty for native runs).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

set(failures "")
function(run_tool tool expected_rc out_var)
  execute_process(COMMAND ${EMULATOR} "${tool}" ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r" "" out "${out}")
  if(NOT rc EQUAL expected_rc)
    set(failures "${failures}\n'${ARGN}' exited ${rc}, expected ${expected_rc}: ${err}" PARENT_SCOPE)
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

run_tool("${FIXTURES}" 0 ignored "${WORK}")
file(SHA256 "${WORK}/image.bin" image_sha256)

set(package "${WORK}/升级包.mub")
run_tool("${MUBTOOL}" 0 ignored pack --id "程序编号-A1" --hw "硬件 V2" --sw "升级 3.0" --image "${WORK}/image.bin" -o "${package}")
run_tool("${MUBTOOL}" 0 json inspect --json "${package}")
set(expected "{\"program_number\": \"程序编号-A1\", \"hardware_version\": \"硬件 V2\", \"software_version\": \"升级 3.0\", \"image_length\": 1024, \"image_sha256\": \"${image_sha256}\"}\n")
if(NOT json STREQUAL expected)
  set(failures "${failures}\ninspect --json printed\n${json}expected\n${expected}")
endif()

run_tool("${MUBTOOL}" 3 ignored inspect "${WORK}/damaged.mub")
run_tool("${MUBTOOL}" 4 ignored inspect "${WORK}/format_error.mub")
run_tool("${MUBTOOL}" 2 ignored inspect "${WORK}/absent.mub")
run_tool("${MUBTOOL}" 2 ignored pack --id "x")

if(failures)
  message(FATAL_ERROR "mubtool round trip failed:${failures}")
endif()
