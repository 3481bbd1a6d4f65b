# Run by `cmake --install`: installs the launcher entry with the program named
# by its installed path. A desktop shows an entry, and offers it under "Open
# with", only when it finds the program; ~/.local/bin joins PATH only at the
# next login, so a bare "ravelond" would keep a fresh user install hidden.
# Expects ENTRY_SOURCE, ENTRY_STAGING (a folder of the build tree), BINDIR and DATADIR.
set(program "${CMAKE_INSTALL_PREFIX}/${BINDIR}/ravelond")
if(program MATCHES "[\"`$\\\\\n]")
  # Characters the entry would have to escape twice over: the program is looked up on PATH.
  set(program "ravelond")
elseif(program MATCHES "[ \t'><~|&;*?#()]")
  set(program "\"${program}\"")
endif()
file(READ "${ENTRY_SOURCE}" entry)
string(REPLACE "\nExec=ravelond " "\nExec=${program} " entry "${entry}")
get_filename_component(name "${ENTRY_SOURCE}" NAME)
file(WRITE "${ENTRY_STAGING}/${name}" "${entry}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${DATADIR}/applications" TYPE FILE FILES "${ENTRY_STAGING}/${name}")
