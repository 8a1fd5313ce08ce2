# Run by cpack once the files are staged (CPACK_PRE_BUILD_SCRIPTS): for the
# Debian package, the libraries its programs link, as dpkg-shlibdeps names
# their packages, added to CPACK_DEBIAN_PACKAGE_DEPENDS.
#
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would find the same, but it also
# gives every package with a shared object below /usr/lib a postinst and a
# postrm that run ldconfig.  libcorvenda.so is a plug-in that corvenda-gen
# loads by its path from /usr/lib/corvenda, where ldconfig does not look, and
# a package with a postrm stays behind after `apt-get remove` (state rc)
# until it is purged.  Without them the package has no maintainer scripts.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()

find_program(CORVENDA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT CORVENDA_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps not found (Debian: dpkg-dev); it gives the package's dependencies")
endif()

# The ELF files among the staged ones.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(elf_files)
foreach(file IN LISTS staged)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        list(APPEND elf_files "${file}")
    endif()
endforeach()
if(NOT elf_files)
    return()
endif()

# dpkg-shlibdeps wants a debian/control in its working directory, which is
# beside the staged tree, not in it.
set(work "${CPACK_TEMPORARY_DIRECTORY}.shlibdeps")
file(REMOVE_RECURSE "${work}")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C "${CORVENDA_DPKG_SHLIBDEPS}" -O ${elf_files}
                WORKING_DIRECTORY "${work}"
                OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${work}")
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps failed on ${elf_files}:\n${errors}${found}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${CMAKE_MATCH_1}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
