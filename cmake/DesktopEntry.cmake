# vantorel_desktop_entry(OUTPUT PROGRAM ICON): the desktop entry that starts
# PROGRAM. Its path is quoted, so a folder with a space in its name works;
# inside the quotes the entry's own escapes come first, then the string's.
set(VANTOREL_DESKTOP_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/vantorel.desktop.in)
function(vantorel_desktop_entry output program icon)
  set(exec "${program}")
  foreach(special "\\" "\"" "`" "$")
    string(REPLACE "${special}" "\\${special}" exec "${exec}")
  endforeach()
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "%" "%%" exec "${exec}")
  set(DESKTOP_EXEC "${exec}")
  set(DESKTOP_ICON "${icon}")
  configure_file(${VANTOREL_DESKTOP_TEMPLATE} "${output}" @ONLY)
endfunction()
