# Fails when the probe library holds a fused multiply-add, or when the control
# (built to fuse) shows none, which would mean this check sees nothing.
# FMA_PATTERN names the fused instructions of another processor; x86-64's by default.
if(DEFINED FMA_PATTERN)
  set(fma_pattern "${FMA_PATTERN}")
else()
  set(fma_pattern "vfn?m(add|sub)[0-9]+[sp][sd]")
endif()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${CONTROL} OUTPUT_VARIABLE control RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on the control")
endif()
if(NOT control MATCHES "${fma_pattern}")
  message(FATAL_ERROR "the FMA control shows no fused instruction; the check is blind")
endif()

execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${PROBE} OUTPUT_VARIABLE probe RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on the physics core")
endif()
string(REGEX MATCHALL "[^\n]*${fma_pattern}[^\n]*" hits "${probe}")
list(LENGTH hits count)
if(count GREATER 0)
  list(SUBLIST hits 0 5 shown)
  string(JOIN "\n" shown ${shown})
  message(FATAL_ERROR "the physics core contains ${count} fused multiply-add instructions:\n${shown}")
endif()
message(STATUS "no fused multiply-add in the physics core")
