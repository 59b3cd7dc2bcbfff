# The control: the core built with fused multiply-add must give other hashes
# (exit status 1 and a differing line), or the ARM64 check could not tell.
execute_process(COMMAND ${QEMU} -L ${SYSROOT} ${PROGRAM} --libm shared
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
message(STATUS "${out}${err}")
if(NOT rc STREQUAL "1" OR NOT out MATCHES "DIFFERS")
  message(FATAL_ERROR "the fused build gave exit status ${rc}, not differing hashes: the check is blind")
endif()
message(STATUS "the fused build differs, as it must")
