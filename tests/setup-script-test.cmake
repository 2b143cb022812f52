# The packages' names and the Windows setup's script against the program: each package file is
# named with project()'s version, and the setup's script carries that version and removes exactly
# the registry key and the data folder the program keeps the user's settings and draws under (its
# generated app/buildsettings.h).
#
#   cmake -DSOURCE_DIR=<checkout> -DHEADER=<buildsettings.h> -DOPTIONS=<CPackOptions.cmake>
#         -DWORK=<folder> [-DMAKENSIS=<makensis>] -DDEB=<deb file> -P setup-script-test.cmake
#       fills the setup's script (packaging/windows/NSIS.template.in) with the Windows packages'
#       settings as CPack's NSIS generator does, for stand-ins of the files the
#       setup holds, and compiles it with makensis when given: the check of a build without the
#       Windows toolchain. The Debian package's name and the names CPack gives the Windows packages
#       are checked too.
#   cmake -DSOURCE_DIR=<checkout> -DHEADER=<buildsettings.h> -DNSI=<project.nsi>
#         -DPACKAGES=<file;...> -P setup-script-test.cmake
#       checks the script CPack filled for the real setup and the packages it made.
cmake_minimum_required(VERSION 3.25)

function(fail)
    string(JOIN "" text ${ARGN})
    message(FATAL_ERROR "FAIL: ${text}")
endfunction()

file(STRINGS ${SOURCE_DIR}/CMakeLists.txt project_line REGEX "^project\\(suanhaotong VERSION ")
string(REGEX MATCH "VERSION ([0-9]+\\.[0-9]+\\.[0-9]+)" _ "${project_line}")
set(version ${CMAKE_MATCH_1})
if(NOT version)
    fail("no version in project() of ${SOURCE_DIR}/CMakeLists.txt")
endif()

# header_value(NAME VAR): the string the generated header defines NAME as.
function(header_value name var)
    file(STRINGS ${HEADER} line REGEX "^#define ${name} \"" ENCODING UTF-8)
    if(NOT line MATCHES "^#define ${name} \"([^\"]+)\"$")
        fail("${HEADER} defines no ${name}")
    endif()
    set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
header_value(SHT_SETTINGS_ORGANIZATION organization)
header_value(SHT_USER_FOLDER_NAME_WINDOWS user_folder)

if(DEFINED OPTIONS)
    # The names CPack gives the Windows packages, read from the options it reads for each.
    foreach(generator_suffix IN ITEMS ZIP:.zip NSIS:.exe)
        string(REPLACE ":" ";" generator_suffix ${generator_suffix})
        list(GET generator_suffix 0 CPACK_GENERATOR)
        list(GET generator_suffix 1 suffix)
        include(${OPTIONS})
        list(APPEND PACKAGES ${CPACK_PACKAGE_FILE_NAME}${suffix})
    endforeach()
    list(APPEND PACKAGES ${DEB})

    # The script as CPack's NSIS generator fills it (CPACK_GENERATOR is NSIS from the loop above).
    file(REMOVE_RECURSE ${WORK})
    set(CPACK_TOPLEVEL_DIRECTORY ${WORK})
    set(CPACK_TEMPORARY_DIRECTORY ${WORK}/${CPACK_PACKAGE_FILE_NAME})
    set(CPACK_OUTPUT_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}.exe)
    set(CPACK_NSIS_FULL_INSTALL "File /r \"\${INST_DIR}\\*.*\"")
    set(CPACK_NSIS_DELETE_FILES "")
    foreach(file IN ITEMS suanhaotong.exe kerudat.mdb suanhaotong.ini)
        file(WRITE ${CPACK_TEMPORARY_DIRECTORY}/${file} "stand-in for ${file}\n")
        string(APPEND CPACK_NSIS_DELETE_FILES "  Delete \"\$INSTDIR\\${file}\"\n")
    endforeach()
    set(NSI ${WORK}/project.nsi)
    configure_file(${SOURCE_DIR}/packaging/windows/NSIS.template.in ${NSI} @ONLY)
    if(MAKENSIS)
        execute_process(COMMAND ${MAKENSIS} ${CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS} ${NSI}
            RESULT_VARIABLE code)
        if(NOT code EQUAL 0)
            fail("makensis rejects the setup's script ${NSI} (exit code ${code})")
        endif()
        if(NOT EXISTS ${WORK}/${CPACK_OUTPUT_FILE_NAME})
            fail("makensis made no ${WORK}/${CPACK_OUTPUT_FILE_NAME}")
        endif()
        message(STATUS "makensis compiles the setup's script into ${CPACK_OUTPUT_FILE_NAME}")
    else()
        message(STATUS "makensis not installed: the setup's script is checked here only")
    endif()
endif()

# --- the packages' names
foreach(package IN LISTS PACKAGES)
    get_filename_component(name ${package} NAME)
    if(NOT name MATCHES "^suanhaotong(_${version}_[a-z0-9]+\\.deb|-${version}-win64\\.zip|-${version}-win64-setup\\.exe)$")
        fail("the package ${name} is not named with project()'s version ${version}")
    endif()
    message(STATUS "ok: ${name}")
endforeach()
if(NOT PACKAGES)
    fail("no package to check")
endif()

# --- the setup's script
file(STRINGS ${NSI} script ENCODING UTF-8)
# define_value(NAME VAR): the value the script's !define NAME gives.
function(define_value name var)
    foreach(line IN LISTS script)
        if(line MATCHES "^!define ${name} \"(.*)\"$")
            set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
            return()
        endif()
    endforeach()
    fail("the setup's script ${NSI} has no !define ${name}")
endfunction()
# has_line(LINE): the script holds LINE, leading spaces aside.
function(has_line wanted)
    foreach(line IN LISTS script)
        string(STRIP "${line}" line)
        if(line STREQUAL wanted)
            return()
        endif()
    endforeach()
    fail("the setup's script ${NSI} lacks the line: ${wanted}")
endfunction()

foreach(name IN ITEMS VERSION PUBLISHER PROGRAM_NAME ICON INST_DIR)
    define_value(${name} value)
    if(value STREQUAL "")
        fail("the setup's script leaves ${name} empty")
    endif()
endforeach()
define_value(VERSION script_version)
if(NOT script_version STREQUAL version)
    fail("the setup's script has the version ${script_version}, project() ${version}")
endif()
define_value(USER_SETTINGS_KEY settings_key)
if(NOT settings_key STREQUAL "Software\\${organization}")
    fail("the uninstaller removes HKCU\\${settings_key}, but the program keeps its settings under "
         "HKCU\\Software\\${organization}")
endif()
define_value(USER_DATA_FOLDER data_folder)
if(NOT data_folder STREQUAL user_folder)
    fail("the uninstaller removes %LOCALAPPDATA%\\${data_folder}, but the program keeps its draws in "
         "%LOCALAPPDATA%\\${user_folder}")
endif()
has_line("DeleteRegKey HKCU \"\${USER_SETTINGS_KEY}\"")
has_line("RMDir /r \"\$LOCALAPPDATA\\\${USER_DATA_FOLDER}\"")
message(STATUS "ok: the setup ${version} removes HKCU\\${settings_key} and %LOCALAPPDATA%\\${data_folder}, "
               "as the program keeps them")
