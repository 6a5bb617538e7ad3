# Debian packages made by CPack (`./dev package`): one per program, each
# holding its install components (the program's, and <name>_deb with the
# copyright file and the changelog that Debian asks of every package), with
# the shared libraries it links found by dpkg-shlibdeps and what Qt loads at
# run time declared by hand.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME workbenches)
set(CPACK_PACKAGE_CONTACT "Pexary and Corvane developers <developers@pexary.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL pexary pexary_deb corvane corvane_deb)
# One package per group, named after its program.
foreach(name pexary corvane)
    string(TOUPPER ${name} upper)
    set(CPACK_COMPONENT_${upper}_GROUP ${name})
    set(CPACK_COMPONENT_${upper}_DEB_GROUP ${name})
endforeach()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A cross-build's packages are for the processor it builds for, not for the
# machine that makes them (which CPack asks dpkg otherwise).
if(CMAKE_CROSSCOMPILING)
    if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    else()
        message(FATAL_ERROR "no Debian architecture known for ${CMAKE_SYSTEM_PROCESSOR}")
    endif()
endif()

# The window needs a Qt platform plugin (xcb, wayland) and a font: Pexary's
# dialogs prefer Liberation Sans, Corvane takes the default sans serif.
# --import and --export read and write TIFF and WebP with the image-format
# plugins.
set(CPACK_DEBIAN_PEXARY_PACKAGE_NAME pexary)
set(CPACK_DEBIAN_PEXARY_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation | fonts-dejavu-core")
set(CPACK_DEBIAN_PEXARY_PACKAGE_RECOMMENDS qt6-image-formats-plugins)
set(CPACK_COMPONENT_PEXARY_DESCRIPTION
    "three-zone workbench for filtering BMP pictures
Pexary opens an uncompressed 24-bit BMP picture, copies a window of it into
zone B and filters it, with integer colours, into zone C, which it saves as a
BMP file. Its batch mode runs the same commands from a script without a
display.")

set(CPACK_DEBIAN_CORVANE_PACKAGE_NAME corvane)
set(CPACK_DEBIAN_CORVANE_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core | fonts-liberation")
set(CPACK_DEBIAN_CORVANE_PACKAGE_RECOMMENDS qt6-image-formats-plugins)
set(CPACK_COMPONENT_CORVANE_DESCRIPTION
    "three-zone workbench for filtering BMP pictures and rendering volumes
Corvane opens an uncompressed 24-bit BMP picture, copies a window of it into
zone B and filters it, with double-precision colours, or renders a
point-charge volume over it, into zone C, which it saves as a BMP file. Its
batch mode runs the same commands from a script without a display.")

include(CPack)
