# The documentation as Debian lays it out: manual pages and the changelog
# compressed with gzip -9n (no name, no time stamp, so a rebuild gives the
# same bytes), and the copyright file in Debian's machine-readable format.
# gzip runs on the build machine, also in a cross build.
find_program(QV_GZIP gzip REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(doc_build ${CMAKE_BINARY_DIR}/doc)

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(STRIP "${license}" license)
# A licence text in a Debian copyright file: each line one blank in, empty lines as " .".
string(REGEX REPLACE "\n\n" "\n.\n" license "${license}")
string(REGEX REPLACE "\n" "\n " QV_LICENSE_TEXT " ${license}")
configure_file(contrib/copyright.in ${doc_build}/copyright @ONLY)
configure_file(contrib/changelog.in ${doc_build}/changelog @ONLY)

set(man_pages man/qvcode.1 man/qvdecode.1)
if(TARGET qvinfo)
  list(APPEND man_pages man/qvinfo.1)
endif()
set(compressed)
foreach(source ${man_pages} ${doc_build}/changelog)
  cmake_path(GET source FILENAME name)
  set(out ${doc_build}/gz/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_build}/gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${doc_build}/gz/${name}
    COMMAND ${QV_GZIP} -9nf ${doc_build}/gz/${name}
    DEPENDS ${source}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    VERBATIM)
  list(APPEND compressed ${out})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed})

list(FILTER compressed EXCLUDE REGEX "/changelog\\.gz$")
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md contrib/qvcode.magic ${doc_build}/copyright ${doc_build}/gz/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
