# `cmake --install build --prefix DIR` makes DIR a self-contained game folder:
# the program, its archive, the sample track packs, a desktop entry and an
# icon. The game keeps its saves beside itself while DIR can be written.
#
# With VANTOREL_SYSTEM_LAYOUT the same files go where a system keeps them, for
# the Debian package: the program in games/, its archive and packs in
# share/games/vantorel, the entry and the icon where desktops look for them.
include(${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake)
if(VANTOREL_SYSTEM_LAYOUT)
  set(program_folder games)
  set(data_folder ${VANTOREL_SYSTEM_DATA_SUBDIR})
else()
  set(program_folder .)
  set(data_folder .)
endif()

install(TARGETS vantorel RUNTIME DESTINATION ${program_folder})
install(FILES ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin DESTINATION ${data_folder})
# The sample packs by name: packs a player built into the build's folder stay theirs.
get_property(sample_packs GLOBAL PROPERTY VANTOREL_PACK_FILES)
install(FILES ${sample_packs} DESTINATION ${data_folder}/TrackPacks)

if(VANTOREL_SYSTEM_LAYOUT)
  # The icon is found by name in the icon theme.
  vantorel_desktop_entry(${CMAKE_BINARY_DIR}/vantorel.desktop ${CMAKE_INSTALL_PREFIX}/games/vantorel vantorel)
  install(FILES ${CMAKE_BINARY_DIR}/vantorel.desktop DESTINATION share/applications)
  foreach(size ${VANTOREL_ICON_SIZES})
    string(REPLACE SIZE ${size} icon ${VANTOREL_ICON_PATTERN})
    install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME vantorel.png)
  endforeach()
else()
  install(FILES ${VANTOREL_ICON} DESTINATION . RENAME vantorel.png)
  # The entry names the installed program and icon by their full paths, known
  # only when installing.
  install(CODE "
    include(\"${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cmake\")
    vantorel_desktop_entry(\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/vantorel.desktop\"
                           \"\${CMAKE_INSTALL_PREFIX}/vantorel\" \"\${CMAKE_INSTALL_PREFIX}/vantorel.png\")
  ")
endif()
