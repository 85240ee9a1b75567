# `cmake --install build --prefix DIR` makes DIR a self-contained game folder:
# the program, its archive, the sample track packs, a desktop entry and an
# icon. The game keeps its saves beside itself while DIR can be written.
#
# With VANTOREL_SYSTEM_LAYOUT the same files go where a system keeps them, for
# the Debian package: the program in games/, its archive and packs in
# share/games/vantorel, the entry and the icon where desktops look for them.
set(desktop_entry ${CMAKE_CURRENT_LIST_DIR}/vantorel.desktop.in)
if(VANTOREL_SYSTEM_LAYOUT)
  set(program_folder games)
  set(data_folder ${VANTOREL_SYSTEM_DATA_SUBDIR})
else()
  set(program_folder .)
  set(data_folder .)
endif()

install(TARGETS vantorel RUNTIME DESTINATION ${program_folder})
install(FILES ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin DESTINATION ${data_folder})
install(DIRECTORY ${CMAKE_BINARY_DIR}/TrackPacks/ DESTINATION ${data_folder}/TrackPacks
        FILES_MATCHING PATTERN "*.pdb")

if(VANTOREL_SYSTEM_LAYOUT)
  set(DESKTOP_EXEC ${CMAKE_INSTALL_PREFIX}/games/vantorel)
  set(DESKTOP_ICON vantorel)   # found by name in the icon theme
  configure_file(${desktop_entry} ${CMAKE_BINARY_DIR}/vantorel.desktop @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/vantorel.desktop DESTINATION share/applications)
  install(FILES ${VANTOREL_ICON} DESTINATION share/icons/hicolor/64x64/apps RENAME vantorel.png)
else()
  install(FILES ${VANTOREL_ICON} DESTINATION . RENAME vantorel.png)
  # The entry names the installed program and icon by their full paths, known
  # only when installing.
  install(CODE "
    set(DESKTOP_EXEC \"\${CMAKE_INSTALL_PREFIX}/vantorel\")
    set(DESKTOP_ICON \"\${CMAKE_INSTALL_PREFIX}/vantorel.png\")
    configure_file(\"${desktop_entry}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/vantorel.desktop\" @ONLY)
  ")
endif()
