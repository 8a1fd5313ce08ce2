# What `cmake --install` puts where, the CMake package (installed and for the
# build tree), the man page of corvenda-gen and the Debian package (cpack -G
# DEB).
#
#   bin/corvenda-gen               the host; it finds the plug-in beside itself,
#   lib/corvenda/libcorvenda.so    else here (../lib/corvenda/ from bin/)
#   include/corvenda/*.h           the interfaces, for other hosts
#   lib/cmake/corvenda/            find_package(corvenda)
#   share/doc/corvenda/README.md   and docs/*.md, the pages it points to
#   share/man/man1/corvenda-gen.1
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# corvenda-gen looks for the plug-in in ../lib/corvenda/: a fixed directory,
# not the platform's library directory (lib/x86_64-linux-gnu on Debian).
set(CORVENDA_PLUGIN_DIR lib/corvenda)
set(CORVENDA_PACKAGE_DIR lib/cmake/corvenda)

# The man page, from corvenda-gen --help and --version and the sections of
# host/corvenda-gen.h2m (help2man).  A cross build cannot run corvenda-gen.
set(man)
find_program(CORVENDA_HELP2MAN help2man)
if(TARGET corvenda-gen AND NOT CMAKE_CROSSCOMPILING)
    if(CORVENDA_HELP2MAN)
        set(man ${PROJECT_BINARY_DIR}/corvenda-gen.1)
        add_custom_command(
            OUTPUT ${man}
            COMMAND ${CORVENDA_HELP2MAN} --no-info --no-discard-stderr
                    --include ${PROJECT_SOURCE_DIR}/host/corvenda-gen.h2m --output ${man} $<TARGET_FILE:corvenda-gen>
            DEPENDS corvenda-gen ${PROJECT_SOURCE_DIR}/host/corvenda-gen.h2m
            COMMENT "corvenda-gen.1 (help2man)"
            VERBATIM)
        add_custom_target(corvenda-gen-man ALL DEPENDS ${man})
    else()
        message(STATUS "No man page for corvenda-gen: help2man not found (scripts/install-deps)")
    endif()
endif()

# The first rule: an install from a build that lacks one of the files it
# takes from there (a build of some targets only) stops before it writes
# anything, and says what to build.
set(built $<TARGET_FILE:corvenda> ${man})
if(TARGET corvenda-gen)
    list(APPEND built $<TARGET_FILE:corvenda-gen>)
endif()
install(CODE "set(corvenda_built \"${built}\")
set(corvenda_build_dir \"${PROJECT_BINARY_DIR}\")"
        CODE [[
set(corvenda_missing)
foreach(file IN LISTS corvenda_built)
    if(NOT EXISTS "${file}")
        string(APPEND corvenda_missing "\n  ${file}")
    endif()
endforeach()
if(corvenda_missing)
    message(FATAL_ERROR "cannot install: not built yet:${corvenda_missing}\n"
                        "build them first:\n  cmake --build ${corvenda_build_dir}\nnothing was installed")
endif()
]])

set(exported corvenda)
if(TARGET corvenda-gen)
    list(APPEND exported corvenda-gen)
    install(TARGETS corvenda-gen EXPORT corvenda-targets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(TARGETS corvenda EXPORT corvenda-targets
        LIBRARY DESTINATION ${CORVENDA_PLUGIN_DIR}
        RUNTIME DESTINATION ${CORVENDA_PLUGIN_DIR}
        ARCHIVE DESTINATION ${CORVENDA_PLUGIN_DIR})
install(DIRECTORY interface/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvenda FILES_MATCHING PATTERN "*.h")
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")
if(man)
    install(FILES ${man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(EXPORT corvenda-targets NAMESPACE corvenda:: DESTINATION ${CORVENDA_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/corvendaConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES cmake/corvendaConfig.cmake cmake/CorvendaGenerate.cmake ${PROJECT_BINARY_DIR}/corvendaConfigVersion.cmake
        DESTINATION ${CORVENDA_PACKAGE_DIR})

# The build tree as a package too (-Dcorvenda_DIR=<build>), for the tests and
# for use without installing.
export(EXPORT corvenda-targets NAMESPACE corvenda:: FILE ${PROJECT_BINARY_DIR}/corvenda-targets.cmake)
foreach(file corvendaConfig.cmake CorvendaGenerate.cmake)
    configure_file(cmake/${file} ${PROJECT_BINARY_DIR}/${file} COPYONLY)
endforeach()

# cpack -G DEB: the installed layout under /usr, no maintainer scripts.
# dpkg-shlibdeps finds what the programs need (libc6, libstdc++6), run by
# DebDepends.cmake; libmariadb3, which corvenda-gen loads for the live
# source, is named here.
if(PROJECT_IS_TOP_LEVEL)
    set(CPACK_PACKAGE_NAME corvenda)
    set(CPACK_PACKAGE_VENDOR "Quarnix Technologies")
    set(CPACK_PACKAGE_CONTACT "Quarnix Technologies <${CORVENDA_CONTACT_EMAIL}>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C code for MySQL and MariaDB tables: the corvenda plug-in and corvenda-gen")
    string(CONCAT CPACK_PACKAGE_DESCRIPTION "corvenda writes one C source file per table for the MySQL C client API:\n"
        "a record structure and functions to insert, update, select by key and page through a query.\n"
        "corvenda-gen reads the tables from a MySQL DDL file, a JSON model or a live server.")
    set(CPACK_PACKAGE_HOMEPAGE_URL "${CORVENDA_HOME_PAGE}")
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION devel)
    set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebDepends.cmake)
    if(CORVENDA_MARIADB_PACKAGE)
        set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CORVENDA_MARIADB_PACKAGE}")
    endif()
    # What corvenda_generate() and the generated files build with.
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libmariadb-dev, pkg-config")
    include(CPack)
endif()
