# The Debian package of the system layout, made by `cpack -G DEB` in a build
# configured with VANTOREL_SYSTEM_LAYOUT (scripts/package.sh does both).
# The project has no mail address of its own: a distribution's packager names
# theirs here.
set(VANTOREL_PACKAGE_MAINTAINER "The Vantorel authors <vantorel@vantorel.invalid>"
    CACHE STRING "The Debian package's maintainer")

# Installing needs only what is installed, not the tests and benchmarks.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantorel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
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

# What Debian asks of every package beside the program: its licences, its
# history, a manual page, and the docs a player needs. Compressed as
# Debian's tools do, with no name or time inside, so that builds compare equal.
set(package_files ${CMAKE_CURRENT_LIST_DIR}/package)
set(doc_folder share/doc/vantorel)
file(STRINGS ${package_files}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^vantorel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "cmake/package/changelog must begin with version ${PROJECT_VERSION}: ${changelog_head}")
endif()
find_program(GZIP gzip REQUIRED)
function(vantorel_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND ${GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
endfunction()
vantorel_gzip(${package_files}/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
vantorel_gzip(${CMAKE_SOURCE_DIR}/docs/vantorel.6 ${CMAKE_BINARY_DIR}/vantorel.6.gz)
add_custom_target(package_files ALL DEPENDS ${CMAKE_BINARY_DIR}/changelog.gz ${CMAKE_BINARY_DIR}/vantorel.6.gz)
add_dependencies(game package_files)
install(FILES ${package_files}/copyright ${CMAKE_BINARY_DIR}/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/track-packs.md
        DESTINATION ${doc_folder})
install(FILES ${CMAKE_BINARY_DIR}/vantorel.6.gz DESTINATION share/man/man6)
install(FILES ${package_files}/lintian-overrides DESTINATION share/lintian/overrides RENAME vantorel)
# Stripped as Debian's own tools strip: the compiler's notes go too.
find_program(STRIP_PROGRAM strip REQUIRED)
install(CODE "execute_process(COMMAND ${STRIP_PROGRAM} --strip-unneeded --remove-section=.comment
                              --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/games/vantorel\"
                              COMMAND_ERROR_IS_FATAL ANY)")
