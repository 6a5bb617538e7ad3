# Cross-building for 64-bit ARM on a Debian x86-64 machine (`./dev test --arch
# arm64`, `./dev package --arch arm64`): the g++-aarch64-linux-gnu compilers,
# the arm64 libraries installed beside the native ones (multiarch, under
# /usr/lib/aarch64-linux-gnu), and Qt's code generators (moc, rcc, uic) from
# the native qt6-base-dev-tools, since the arm64 ones cannot run here.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and package files come only from the arm64 side; the
# programs the build runs (python3, Qt's generators) from this machine.
# Multiarch puts the arm64 files under /usr, beside the native ones, and the
# library architecture above keeps the two apart.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's arm64 package files look for their tools through the host's Qt.
set(QT_HOST_PATH /usr CACHE PATH "Qt for the build machine")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt's package files for the build machine")

# Test executables, and the test discovery that lists their cases, run under
# user-mode emulation.
find_program(WORKBENCH_QEMU_AARCH64 qemu-aarch64)
if(WORKBENCH_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${WORKBENCH_QEMU_AARCH64})
endif()
