# Finds libmagic (Debian: libmagic-dev) and defines Libmagic::Libmagic.
# Disable it with -DCMAKE_DISABLE_FIND_PACKAGE_Libmagic=ON.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_Libmagic QUIET libmagic)
endif()
find_path(Libmagic_INCLUDE_DIR magic.h HINTS ${PC_Libmagic_INCLUDE_DIRS})
find_library(Libmagic_LIBRARY magic HINTS ${PC_Libmagic_LIBRARY_DIRS})

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Libmagic REQUIRED_VARS Libmagic_LIBRARY Libmagic_INCLUDE_DIR)

if(Libmagic_FOUND AND NOT TARGET Libmagic::Libmagic)
  add_library(Libmagic::Libmagic UNKNOWN IMPORTED)
  set_target_properties(Libmagic::Libmagic PROPERTIES
    IMPORTED_LOCATION "${Libmagic_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${Libmagic_INCLUDE_DIR}")
endif()
mark_as_advanced(Libmagic_INCLUDE_DIR Libmagic_LIBRARY)
