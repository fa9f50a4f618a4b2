# Where an installed tactwrap lives. tactwrap finds its siblings beside its own file, so on
# Linux everything that runs together shares lib/tactwrap/, and bin/ holds only a link to it.
# On Windows the install is the content of the zip that cpack makes: tactwrap.exe and its
# documents, to be unpacked beside tactform.exe and RAREDE.EXE.
set(TACTWRAP_DOCS docs/ARCHITECTURE.md docs/embosser-file.md)

if(WIN32)
  install(TARGETS tactwrap RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES ${TACTWRAP_DOCS} DESTINATION docs)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "tactwrap-${PROJECT_VERSION}-win64")
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  include(CPack)
else()
  set(TACTWRAP_PROGRAM_DIR lib/tactwrap)
  # A link in bin/ to a program of lib/tactwrap/, made in the build tree and installed as a
  # file is, so that the install lists it and install_manifest.txt holds it.
  function(tactwrap_install_bin_link program)
    set(link "${PROJECT_BINARY_DIR}/bin-links/${program}")
    file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/bin-links")
    file(CREATE_LINK "../${TACTWRAP_PROGRAM_DIR}/${program}" "${link}" SYMBOLIC)
    install(FILES "${link}" DESTINATION bin)
  endfunction()
  install(TARGETS tactwrap RUNTIME DESTINATION ${TACTWRAP_PROGRAM_DIR})
  tactwrap_install_bin_link(tactwrap)
  install(FILES README.md ${TACTWRAP_DOCS} DESTINATION share/doc/tactwrap)
  install(FILES docs/man/tactwrap.1 DESTINATION share/man/man1)
endif()
