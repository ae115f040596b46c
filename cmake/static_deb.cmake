# Run by CPack before it packs a static build (cmake/packaging.cmake): the
# .deb says to lintian that its programs are static on purpose, so they run
# on any Debian of that processor whatever its C library; the tarball needs
# no such note.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(overrides ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/lintian/overrides)
  file(MAKE_DIRECTORY ${overrides})
  set(lines "")
  foreach(program qvcode qvdecode qvinfo)
    if(EXISTS ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/${program})
      string(APPEND lines "qvcode: statically-linked-binary [usr/bin/${program}]\n")
    endif()
  endforeach()
  file(WRITE ${overrides}/qvcode "${lines}")
endif()
