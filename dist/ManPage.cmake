# Writes a gzipped manual page from a program's --help with help2man, the tool Debian maintains
# for this. With COMMANDS set, each command that the general help lists gets a section of its
# own from `PROGRAM COMMAND --help`, so that the page holds every command and option and says
# what the program itself says.
#
# cmake -DHELP2MAN=... -DGZIP=... -DPROGRAM=... -DNAME=... -DVERSION=... -DINCLUDE=...
#       -DOUTPUT=.../prog.1.gz [-DCOMMANDS=ON] -P ManPage.cmake

cmake_minimum_required(VERSION 3.21)

# Text that goes into the page as it stands: no line may start a roff request or a help2man
# section, and a backslash is a backslash.
function(verbatim text out)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(REPLACE "\n" "\n\\&" text "${text}")
    set(${out} ".nf\n\\&${text}\n.fi\n" PARENT_SCOPE)
endfunction()

file(READ "${INCLUDE}" include)
if(COMMANDS)
    execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCH "\nCommands:\n(.*)\n\nOptions:" list "${help}")
    string(REGEX MATCHALL "\n  [a-z]+" names "\n${CMAKE_MATCH_1}")
    set(details "[COMMANDS]\n")
    foreach(name IN LISTS names)
        string(STRIP "${name}" name)
        if(name STREQUAL "help")
            continue()
        endif()
        execute_process(COMMAND "${PROGRAM}" ${name} --help OUTPUT_VARIABLE text
                        COMMAND_ERROR_IS_FATAL ANY)
        verbatim("${text}" text)
        string(APPEND details ".SS \"${name}\"\n${text}")
    endforeach()
    set(include "${details}\n${include}")
endif()

get_filename_component(page "${OUTPUT}" NAME_WLE)
set(work "${OUTPUT}.d")
file(MAKE_DIRECTORY "${work}")
file(WRITE "${work}/include.h2m" "${include}")
execute_process(
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --version-string=${VERSION}
            "--name=${NAME}" "--include=${work}/include.h2m" "--output=${work}/${page}"
            "${PROGRAM}"
    COMMAND_ERROR_IS_FATAL ANY)
# -n: no name or time in the header, so that the same page gives the same file.
execute_process(COMMAND "${GZIP}" -9 -n -c "${work}/${page}" OUTPUT_FILE "${OUTPUT}"
                COMMAND_ERROR_IS_FATAL ANY)
