# corvenda_generate(): the C files of a schema's tables, written by
# corvenda-gen at build time, as part of a target.
#
#   corvenda_generate(TARGET <target>
#                     SCHEMA <file.sql|file.json>
#                     [TABLES <table>...]
#                     [OUTPUT_DIR <dir>]
#                     [LANGUAGE English|Chinese]
#                     [QUERIES <file.sql>...]
#                     [OPTIONS <corvenda-gen option>...])
#
# Runs `corvenda-gen SCHEMA [TABLES...] -o OUTPUT_DIR/ [--language LANGUAGE]
# [OPTIONS...] [--queries FILE]...` whenever the schema, a query file,
# corvenda-gen or the plug-in changed,
# lists the generated files among the target's sources, puts OUTPUT_DIR on
# its include path and links it with MariaDB Connector/C.  A file whose text
# stays the same keeps its time stamp, so that only what uses a changed
# table's file is compiled again.  (A generated file removed by hand comes
# back at the next build with Ninja; with Make, at the next change of the
# schema, or after `make clean`.)
#
# A generated file holds the record type its functions take, so a program
# includes it (`#include "customers.c"`) in exactly one of its own files; the
# files are listed as sources (generated before the target is compiled, shown
# in IDEs) but not compiled on their own (HEADER_FILE_ONLY).  With --extended
# among the OPTIONS every table gets <table>.h and <table>.c, a header to
# include and a source compiled as part of the target, and OUTPUT_DIR gets
# the runtime corvenda_runtime.h and corvenda_runtime.c, the code the tables
# share, its source compiled with the target too.  A program that calls
# corvenda_generate() for several targets of its own links one runtime: its
# tables' runtimes are alike.
#
# QUERIES (with --extended among the OPTIONS) are query files, each giving
# <name>.h and <name>.c in OUTPUT_DIR, the source compiled with the target.
#
# SCHEMA and QUERIES are relative to the current source directory, OUTPUT_DIR to the
# current binary directory (default: corvenda-generated/<target> in it).  TABLES chooses
# tables, as on corvenda-gen's command line; all tables of the schema when
# none is named.  OPTIONS go to corvenda-gen as they are (--skip-unsupported,
# --folder NAME, ...).
#
# The names of the files come from the tables: corvenda-gen reads the schema
# when the project is configured (--print-model), and the project is
# configured again when the schema changes.  Where corvenda-gen is built in
# the same build (add_subdirectory), it cannot run yet at that time: then
# TABLES must be named, as plain names (no patterns, no --exclude), and the
# files are OUTPUT_DIR/<table>.c, or OUTPUT_DIR/<folder>/<table>.c with
# --folder <folder> among the OPTIONS.
#
# Connector/C is found through pkg-config (libmariadb), else through
# mariadb_config, once, as the imported target corvenda::mariadb.

function(_corvenda_find_connector)
    if(TARGET corvenda::mariadb)
        return()
    endif()
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
        pkg_check_modules(CORVENDA_MARIADB QUIET IMPORTED_TARGET GLOBAL libmariadb)
        if(CORVENDA_MARIADB_FOUND)
            add_library(corvenda::mariadb ALIAS PkgConfig::CORVENDA_MARIADB)
            return()
        endif()
    endif()
    find_program(CORVENDA_MARIADB_CONFIG mariadb_config)
    if(NOT CORVENDA_MARIADB_CONFIG)
        message(FATAL_ERROR "corvenda_generate: MariaDB Connector/C not found, neither through pkg-config "
                            "(libmariadb) nor mariadb_config (Debian: libmariadb-dev)")
    endif()
    foreach(what cflags libs)
        execute_process(COMMAND "${CORVENDA_MARIADB_CONFIG}" --${what}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "corvenda_generate: ${CORVENDA_MARIADB_CONFIG} --${what} failed")
        endif()
        separate_arguments(${what} UNIX_COMMAND "${flags}")
    endforeach()
    add_library(corvenda::mariadb INTERFACE IMPORTED GLOBAL)
    set_target_properties(corvenda::mariadb PROPERTIES INTERFACE_COMPILE_OPTIONS "${cflags}"
                                                       INTERFACE_LINK_LIBRARIES "${libs}")
endfunction()

function(corvenda_generate)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;SCHEMA;OUTPUT_DIR;LANGUAGE" "TABLES;QUERIES;OPTIONS")
    if(arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "corvenda_generate: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
    endif()
    foreach(needed TARGET SCHEMA)
        if(NOT arg_${needed})
            message(FATAL_ERROR "corvenda_generate: ${needed} is needed")
        endif()
    endforeach()
    if(NOT TARGET ${arg_TARGET})
        message(FATAL_ERROR "corvenda_generate: ${arg_TARGET} is no target")
    endif()
    get_target_property(target_dir ${arg_TARGET} SOURCE_DIR)
    if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
        # A custom command feeds only targets of its own directory.
        message(FATAL_ERROR "corvenda_generate: call it in the directory that creates ${arg_TARGET} (${target_dir})")
    endif()
    foreach(needed corvenda::corvenda-gen corvenda::corvenda)
        if(NOT TARGET ${needed})
            message(FATAL_ERROR "corvenda_generate: no target ${needed}: find_package(corvenda) first")
        endif()
    endforeach()

    cmake_path(ABSOLUTE_PATH arg_SCHEMA BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
               OUTPUT_VARIABLE schema)
    if(NOT EXISTS "${schema}")
        message(FATAL_ERROR "corvenda_generate: no schema ${schema}")
    endif()
    if(NOT arg_OUTPUT_DIR)
        set(arg_OUTPUT_DIR corvenda-generated/${arg_TARGET})
    endif()
    cmake_path(ABSOLUTE_PATH arg_OUTPUT_DIR BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE
               OUTPUT_VARIABLE output_dir)
    string(REGEX REPLACE "/$" "" output_dir "${output_dir}")

    set(choice "${schema}" ${arg_TABLES})
    if(arg_LANGUAGE)
        list(APPEND choice --language "${arg_LANGUAGE}")
    endif()
    list(APPEND choice ${arg_OPTIONS})

    # The files to be: corvenda-gen reads the tables (and their folders).
    set(outputs)
    set(suffixes .c)
    list(FIND arg_OPTIONS --extended extended)
    if(extended GREATER_EQUAL 0)
        set(suffixes .h .c)
    elseif(arg_QUERIES)
        message(FATAL_ERROR "corvenda_generate: QUERIES needs OPTIONS --extended")
    endif()
    # The query files: each one's <name>.h and <name>.c in the output root.
    set(query_files)
    set(query_arguments)
    set(query_outputs)
    foreach(query IN LISTS arg_QUERIES)
        cmake_path(ABSOLUTE_PATH query BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE
                   OUTPUT_VARIABLE query_file)
        if(NOT EXISTS "${query_file}")
            message(FATAL_ERROR "corvenda_generate: no query file ${query_file}")
        endif()
        cmake_path(GET query_file STEM LAST_ONLY query_name)
        list(APPEND query_files "${query_file}")
        list(APPEND query_arguments --queries "${query_file}")
        list(APPEND query_outputs "${output_dir}/${query_name}.h" "${output_dir}/${query_name}.c")
    endforeach()
    get_target_property(imported corvenda::corvenda-gen IMPORTED)
    if(imported)
        get_target_property(gen corvenda::corvenda-gen LOCATION)
        execute_process(COMMAND "${gen}" --print-model ${choice}
                        OUTPUT_VARIABLE model ERROR_VARIABLE errors RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "corvenda_generate: ${gen} cannot read ${schema}:\n${errors}")
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${schema}")
        string(JSON count LENGTH "${model}" tables)
        math(EXPR last "${count} - 1")
        foreach(i RANGE ${last})
            string(JSON name GET "${model}" tables ${i} name)
            string(JSON folder GET "${model}" tables ${i} folder)
            string(REPLACE "\\" "/" folder "${folder}")
            if(NOT folder STREQUAL "")
                string(APPEND folder "/")
            endif()
            foreach(suffix IN LISTS suffixes)
                list(APPEND outputs "${output_dir}/${folder}${name}${suffix}")
            endforeach()
        endforeach()
    else()
        if(NOT arg_TABLES)
            message(FATAL_ERROR "corvenda_generate: corvenda-gen is built in this build and cannot read "
                                "${schema} yet: name the TABLES")
        endif()
        foreach(name IN LISTS arg_TABLES arg_OPTIONS)
            if(name MATCHES "[*?]" OR name MATCHES "^--exclude")
                message(FATAL_ERROR "corvenda_generate: corvenda-gen is built in this build and cannot read "
                                    "${schema} yet: name the TABLES without patterns or --exclude (${name})")
            endif()
        endforeach()
        set(folder "")
        list(FIND arg_OPTIONS --folder at)
        if(at GREATER_EQUAL 0)
            math(EXPR at "${at} + 1")
            list(GET arg_OPTIONS ${at} folder)
            string(REPLACE "\\" "/" folder "${folder}")
            string(APPEND folder "/")
        endif()
        foreach(name IN LISTS arg_TABLES)
            foreach(suffix IN LISTS suffixes)
                list(APPEND outputs "${output_dir}/${folder}${name}${suffix}")
            endforeach()
        endforeach()
    endif()

    list(APPEND outputs ${query_outputs})
    # The runtime of the extended form, in the output root: its source
    # compiled with the target, once.
    if(extended GREATER_EQUAL 0)
        list(APPEND outputs "${output_dir}/corvenda_runtime.h" "${output_dir}/corvenda_runtime.c")
    endif()
    set(sources ${outputs})
    list(FILTER sources INCLUDE REGEX "\\.c$")
    list(LENGTH sources count)
    cmake_path(GET schema FILENAME schema_name)
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${output_dir}")
    # corvenda-gen leaves a file whose text is the same untouched, and so
    # should the build: the rule's output is a stamp, the files are its
    # byproducts.  Were they the outputs, the Makefile generators would touch
    # them all after every run (and run it again and again while the first
    # of them stayed older than the schema), and everything that includes or
    # compiles them would be built again.
    string(MD5 key "${output_dir}")
    string(SUBSTRING "${key}" 0 8 key)
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/corvenda_generate-${arg_TARGET}-${key}.stamp")
    add_custom_command(
        OUTPUT "${stamp}"
        BYPRODUCTS ${outputs}
        COMMAND corvenda::corvenda-gen ${choice} ${query_arguments} -o "${output_dir}/"
        COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
        DEPENDS "${schema}" ${query_files} corvenda::corvenda-gen corvenda::corvenda
                "$<TARGET_FILE:corvenda::corvenda-gen>" "$<TARGET_FILE:corvenda::corvenda>"
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        COMMENT "corvenda-gen: ${count} C files of ${schema_name} in ${shown}/"
        VERBATIM)
    target_sources(${arg_TARGET} PRIVATE "${stamp}" ${outputs})
    if(extended LESS 0)
        set_source_files_properties(${outputs} PROPERTIES HEADER_FILE_ONLY TRUE)
    endif()
    target_include_directories(${arg_TARGET} PRIVATE "${output_dir}")
    _corvenda_find_connector()
    target_link_libraries(${arg_TARGET} PRIVATE corvenda::mariadb)
endfunction()
