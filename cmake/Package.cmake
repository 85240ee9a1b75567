# The Debian package of the system layout, made by `cpack -G DEB` in a build
# configured with VANTOREL_SYSTEM_LAYOUT (scripts/package.sh does both).
set(VANTOREL_PACKAGE_MAINTAINER "Vantorel developers <vantorel@example.org>"
    CACHE STRING "The Debian package's maintainer")

# Installing needs only what is installed, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)   # vantorel_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VANTOREL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "puzzle game of cars and crossings")
set(CPACK_PACKAGE_DESCRIPTION
    "Cars of four kinds leave their depots in waves and drive over a board of track\n"
    "tiles. Tap a crossing to switch which way traffic may pass: every car must\n"
    "reach a depot of its own kind, and two cars that meet crash. Eighteen levels\n"
    "and two track packs come with it.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The runtime dependencies are read from the libraries the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
