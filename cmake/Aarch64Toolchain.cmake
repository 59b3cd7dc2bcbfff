# Cross build for 64-bit ARM Linux (the phones' processor) with Debian's
# aarch64-linux-gnu toolchain; programs run here under qemu-aarch64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BENTFOLD_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${BENTFOLD_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BENTFOLD_CROSS_TRIPLE}-g++)
set(BENTFOLD_CROSS_SYSROOT /usr/${BENTFOLD_CROSS_TRIPLE})

set(CMAKE_FIND_ROOT_PATH ${BENTFOLD_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's loader and libraries come from the cross sysroot.
find_program(BENTFOLD_QEMU_AARCH64 qemu-aarch64)
if(BENTFOLD_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BENTFOLD_QEMU_AARCH64} -L ${BENTFOLD_CROSS_SYSROOT})
endif()

# Debian 12's aarch64 GCC 12.2 miscompiles at -O2: its load-pair fusion moves a
# load of a stack temporary above the stores that zero it (a struct built by
# value and copied out reads stale bytes; tests/engine/arm64/StoreOrderCheck.cpp
# shows it). Both scheduling passes that take part stay off.
set(CMAKE_C_FLAGS_INIT "-fno-schedule-insns -fno-schedule-fusion")
set(CMAKE_CXX_FLAGS_INIT "-fno-schedule-insns -fno-schedule-fusion")
