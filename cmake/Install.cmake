# `cmake --install build --prefix DIR` makes DIR a self-contained game folder:
# the program, its archive, the sample track packs, a desktop entry and an
# icon. The game keeps its saves beside itself, so DIR must stay writable.
install(TARGETS vantorel RUNTIME DESTINATION .)
install(FILES ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin DESTINATION .)
install(DIRECTORY ${CMAKE_BINARY_DIR}/TrackPacks/ DESTINATION TrackPacks
        FILES_MATCHING PATTERN "*.pdb")
install(FILES ${VANTOREL_ICON} DESTINATION . RENAME vantorel.png)
# The entry names the installed program and icon by their full paths.
install(CODE [[
  set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  file(WRITE "${folder}/vantorel.desktop"
"[Desktop Entry]
Type=Application
Name=Vantorel
Comment=Switch the crossings, bring every car home
Exec=${CMAKE_INSTALL_PREFIX}/vantorel
Icon=${CMAKE_INSTALL_PREFIX}/vantorel.png
Terminal=false
Categories=Game;LogicGame;
")
]])
