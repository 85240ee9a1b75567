# The resource archive (index.bin, data.bin) beside the executable is packed from
# entries that any part of the build adds:
#   vantorel_archive_add(TYPE ID FILE [TARGET target-that-makes-FILE])
# TYPE is the four-character code, ID the number, FILE the resource's bytes.

function(vantorel_archive_add type id file)
  cmake_parse_arguments(ARG "" "TARGET" "" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY VANTOREL_ARCHIVE_ENTRIES "${type} ${id} ${file}")
  set_property(GLOBAL APPEND PROPERTY VANTOREL_ARCHIVE_FILES "${file}")
  if(ARG_TARGET)
    set_property(GLOBAL APPEND PROPERTY VANTOREL_ARCHIVE_TARGETS "${ARG_TARGET}")
  endif()
endfunction()

# Called once, after every directory has added its entries.
function(vantorel_archive_finish)
  get_property(entries GLOBAL PROPERTY VANTOREL_ARCHIVE_ENTRIES)
  get_property(files GLOBAL PROPERTY VANTOREL_ARCHIVE_FILES)
  get_property(targets GLOBAL PROPERTY VANTOREL_ARCHIVE_TARGETS)
  set(manifest ${CMAKE_BINARY_DIR}/archive.manifest)
  string(REPLACE ";" "\n" text "${entries}")
  file(WRITE ${manifest}.in "${text}\n")
  configure_file(${manifest}.in ${manifest} COPYONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin
    COMMAND ${CMAKE_COMMAND} -E remove -f ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin
    COMMAND vantorel-pack ${manifest} ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin
    DEPENDS vantorel-pack ${manifest} ${files}
    COMMENT "Packing the resource archive"
    VERBATIM)
  add_custom_target(archive ALL DEPENDS ${CMAKE_BINARY_DIR}/index.bin ${CMAKE_BINARY_DIR}/data.bin)
  if(targets)
    add_dependencies(archive ${targets})
  endif()
endfunction()
