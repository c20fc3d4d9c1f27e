# The documents that go with the programs, and the packages `cpack` makes in a
# build directory: on Unix a Debian package and a tarball of the same tree, on
# Windows one zip with everything in one folder. Each package takes what the
# install rules name, so a program or document added by an install rule is in
# all of them; every manual page under man/ is installed without a rule of its
# own.

set(kordane_doc_build ${PROJECT_BINARY_DIR}/doc)
file(GLOB kordane_manual_pages CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.[1-9])

# The licence stands once, in LICENSE; the Debian copyright file carries it in
# the machine-readable layout, one blank before each line and "." for an
# empty one.
function(write_debian_copyright)
    file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
    string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" unused "${license}")
    set(holder "${CMAKE_MATCH_1}")
    string(FIND "${license}" "Permission" start)
    string(SUBSTRING "${license}" ${start} -1 terms)
    string(STRIP "${terms}" terms)
    string(REPLACE "\n\n" "\n.\n" terms "${terms}")
    string(REPLACE "\n" "\n " terms "${terms}")
    file(CONFIGURE OUTPUT ${kordane_doc_build}/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: @PROJECT_NAME@

Files: *
Copyright: @holder@
License: Expat
 @terms@
")
endfunction()

# gzip -n leaves out the name and the time, so the same text gives the same
# bytes.
function(install_gzipped source destination)
    get_filename_component(name ${source} NAME)
    set(output ${kordane_doc_build}/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${kordane_doc_build}/${name}
        COMMAND gzip -9nf ${kordane_doc_build}/${name}
        DEPENDS ${source} VERBATIM)
    add_custom_target(gzip_${name} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION ${destination})
endfunction()

function(install_windows_text source name)
    set(output ${kordane_doc_build}/${name})
    set(groff)
    if(source MATCHES "\\.[1-9]$")
        set(groff -DGROFF=${KORDANE_GROFF})
    endif()
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} ${groff} -DINPUT=${source} -DOUTPUT=${output}
            -P ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/windows_text.cmake VERBATIM)
    add_custom_target(text_${name} ALL DEPENDS ${output})
    install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the kordane developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "list the viruses of a virus table that have given characteristics")
set(CPACK_STRIP_FILES ON)

if(WIN32)
    # The manual as plain text, named after its page (kordane-manual.txt), so
    # that no document is taken for the list kordane.txt.
    find_program(KORDANE_GROFF groff REQUIRED)
    foreach(page ${kordane_manual_pages})
        get_filename_component(program ${page} NAME_WLE)
        install_windows_text(${page} ${program}-manual.txt)
    endforeach()
    # README.md is for those who build; Windows users get their own.
    install_windows_text(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt README.txt)
    install_windows_text(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt)

    # Everything in one folder, named as the zip is.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
    foreach(page ${kordane_manual_pages})
        string(REGEX MATCH "[1-9]$" section ${page})
        install_gzipped(${page} ${CMAKE_INSTALL_MANDIR}/man${section})
    endforeach()
    install_gzipped(${PROJECT_SOURCE_DIR}/packaging/changelog ${CMAKE_INSTALL_DOCDIR})
    # The README speaks of the source tree; installed, it begins by saying
    # where the lists and programs it names are.
    set(installed_readme ${kordane_doc_build}/readme/README.md)
    add_custom_command(OUTPUT ${installed_readme}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/README.md
            -DPREFACE=${PROJECT_SOURCE_DIR}/packaging/README-installed.md
            -DOUTPUT=${installed_readme} -P ${PROJECT_SOURCE_DIR}/cmake/installed_readme.cmake
        DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/packaging/README-installed.md
            ${PROJECT_SOURCE_DIR}/cmake/installed_readme.cmake
        VERBATIM)
    install_gzipped(${installed_readme} ${CMAKE_INSTALL_DOCDIR})
    write_debian_copyright()
    install(FILES ${kordane_doc_build}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
    # Completion where each shell looks for it: bash-completion by the
    # command's name, zsh's vendor directory on Debian (a zsh of its own
    # build looks in share/zsh/site-functions), fish's vendor directory.
    set(KORDANE_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        CACHE STRING "Where zsh finds completion functions, under the prefix")
    foreach(program kordane kordane-check)
        install(FILES completion/${program}.bash
            DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ${program})
        install(FILES completion/_${program} DESTINATION ${KORDANE_ZSH_COMPLETION_DIR})
        install(FILES completion/${program}.fish
            DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
    endforeach()

    # strip keeps the compilers' notes in the .comment section, which
    # distributions remove as well. Deferred to the end of the top directory,
    # so that it follows the install rules of every program.
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE
        "set(kordane_strip \"${CMAKE_STRIP}\")")
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL install CODE [[
        if(CMAKE_INSTALL_DO_STRIP)
            foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
                if(file MATCHES "/bin/[^/]+$")
                    execute_process(COMMAND ${kordane_strip} --remove-section=.comment $ENV{DESTDIR}${file})
                endif()
            endforeach()
        endif()]])

    set(CPACK_GENERATOR DEB TGZ)
    # Packagers name themselves here; the default names the project.
    set(KORDANE_MAINTAINER "kordane developers <maintainers@kordane.org>"
        CACHE STRING "Maintainer named in the packages")
    set(CPACK_PACKAGE_CONTACT "${KORDANE_MAINTAINER}")
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"kordane reads kordane.txt, a plain-text table of computer viruses in fixed
columns, from the current directory and lists the entries that have the
characteristics named on the command line: damage letters and
characteristics that must be present or absent, and a selection on the
size. It echoes the selection, prints one fixed-column line for each
match, the number of matches and a legend.
.
kordane-check, its companion, tells the keeper of a list line by line what
kordane will skip, cut, misread or never reach in it.
.
A sample list of invented entries, and a faulty one for kordane-check, are
in /usr/share/doc/kordane.")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # The Depends line comes from the libraries the programs link.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# The same commit gives the same packages byte for byte, the zip as well as
# the Debian package: cpack dates every member and archive by
# SOURCE_DATE_EPOCH, which is the last commit's time unless the packager
# sets it.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/cpack_options.cmake @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND git log -1 --format=%ct
        WORKING_DIRECTORY "@PROJECT_SOURCE_DIR@"
        OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
    endif()
endif()
]])
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack_options.cmake)
include(CPack)
