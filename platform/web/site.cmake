# Fills the page's folder: the page's own files, the icons, the archive, the
# sample packs, and files.json, the list of what the page loads into the game's
# folder. Files of an earlier build that the page no longer has are removed;
# the compiled game (vantorel.js, vantorel.wasm) is left for its link.
file(MAKE_DIRECTORY ${SITE}/TrackPacks)
file(GLOB old_files LIST_DIRECTORIES false ${SITE}/* ${SITE}/TrackPacks/*)
list(FILTER old_files EXCLUDE REGEX "/vantorel\\.(js|wasm)$")
if(old_files)
  file(REMOVE ${old_files})
endif()
file(COPY ${PAGE_FILES} ${HOST}/index.bin ${HOST}/data.bin DESTINATION ${SITE})
file(COPY ${HOST}/assets/art/vantorel-64.png DESTINATION ${SITE})
file(RENAME ${SITE}/vantorel-64.png ${SITE}/vantorel.png)
file(GLOB icons ${HOST}/assets/art/web/*.png)
file(COPY ${icons} DESTINATION ${SITE})
file(GLOB packs RELATIVE ${HOST} ${HOST}/TrackPacks/*.pdb)
list(SORT packs)
set(names "\"index.bin\", \"data.bin\"")
foreach(pack ${packs})
  file(COPY ${HOST}/${pack} DESTINATION ${SITE}/TrackPacks)
  string(APPEND names ", \"${pack}\"")
endforeach()
file(WRITE ${SITE}/files.json.new "{\"files\": [${names}]}\n")
file(RENAME ${SITE}/files.json.new ${SITE}/files.json)
