# Installed files and the packages CPack makes of them: .deb and .tar.gz, or
# for Windows a zip of the two programs, a README for Windows users and the
# licence.
set(QV_MAINTAINER "The qvcode authors <qvcode@example.org>" CACHE STRING
  "Name and mail address the packages name as their maintainer")
if(WIN32)
  # Windows users get a README of their own; it and the licence are text
  # files with CR LF line ends, which every Windows editor shows as lines.
  # The same README goes into the win64 and the win32 zip.
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QV_WINDOWS_BITS 64-bit)
  else()
    set(QV_WINDOWS_BITS 32-bit)
  endif()
  configure_file(contrib/README-windows.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  include(cmake/debian_docs.cmake)
endif()

set(CPACK_PACKAGE_NAME qvcode)
set(CPACK_PACKAGE_VENDOR "The qvcode authors")
set(CPACK_PACKAGE_CONTACT "${QV_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# CPack puts the summary before this, as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "qvcode codes a file and qvdecode decodes it again in the TORVEX 1.2
coded-file format, byte for byte as the DOS tools wrote and read it, with
their 80-column text screen, messages and exit statuses. qvinfo tells what
a coded file is and finds passwords that decode one whose password is lost.
.
The methods hide data from a casual look only; they are no protection
against anyone who tries. Use them to read and write files of the old tools.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32")
  else()
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
  endif()
elseif(QV_CROSS_TARGET)
  # A static build for another processor (cmake/linux-TARGET.cmake): the
  # package says that processor, and has no libraries to depend on.
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${QV_CROSS_TARGET}")
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QV_DEBIAN_ARCH})
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/static_deb.cmake)
else()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
if(NOT DEFINED CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
