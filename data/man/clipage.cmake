# Writes the manual page of quorvane-cli from its own help texts, so that every command in
# its table (and each command's options) appears without a second copy to keep up.
# cmake -DCLI=path/to/quorvane-cli -DTEMPLATE=quorvane-cli.1.in -DOUT=quorvane-cli.1
#       -DPROJECT_VERSION=x -DQUORVANE_RELEASE_DATE=y -P clipage.cmake

function(run_cli out)
    execute_process(COMMAND ${CLI} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "quorvane-cli ${ARGN} ended with ${status}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Plain text to troff that shows it as it is.
function(to_troff out text)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

run_cli(usage --help)
string(REGEX MATCH "Commands:\n(  [^\n]*\n)+" block "${usage}")
string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${block}")
if(NOT names)
    message(FATAL_ERROR "no commands found in quorvane-cli --help")
endif()

set(QUORVANE_CLI_COMMANDS "")
foreach(entry IN LISTS names)
    string(STRIP "${entry}" name)
    run_cli(help ${name} --help)
    # The options every command shares are listed once, in their own section.
    string(REGEX REPLACE "\nOptions of every command:\n.*$" "" help "${help}")
    string(STRIP "${help}" help)
    to_troff(help "${help}")
    string(APPEND QUORVANE_CLI_COMMANDS ".SS ${name}\n.nf\n${help}\n.fi\n")
endforeach()
string(STRIP "${QUORVANE_CLI_COMMANDS}" QUORVANE_CLI_COMMANDS)
configure_file(${TEMPLATE} ${OUT} @ONLY)
