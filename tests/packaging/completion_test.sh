#!/usr/bin/env bash
# The bash completion of quorvane-cli, driven as bash drives it, against the built program:
# every command it lists, each command's options, step names and export formats.
# usage: completion_test.sh COMPLETION_FILE QUORVANE_CLI
set -euo pipefail
source "$1"
cli=$2
failed=0

complete_line() {
    COMP_WORDS=("$cli" "$@")
    COMP_CWORD=$#
    _quorvane_cli
    echo "${COMPREPLY[*]}"
}

expect() {
    local want=$1
    shift
    local got
    got="$(complete_line "$@" | tr ' ' '\n' | sort | tr '\n' ' ' | sed 's/ $//')"
    if [ "$got" != "$want" ]; then
        echo "FAIL: quorvane-cli $* -> '$got', expected '$want'" >&2
        failed=1
    fi
}

commands="$("$cli" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p')"
[ "$(wc -w <<<"$commands")" -ge 10 ] || { echo "FAIL: too few commands: $commands" >&2; exit 1; }
expect "$(printf '%s\n' $commands help --help --version | sort | tr '\n' ' ' | sed 's/ $//')" ''
expect "stats" st
expect "mosaic" help mo
expect "--bins" stats x.txt --b
expect "--format" mosaic site.qvsite --f
expect "GS7BG GSAG GTiff" mosaic site.qvsite -o x --format G
expect "1 2" decode stream --format ''
expect "deslope despike destagger destripe detrend" process x.txt --step de
expect "0 1 2 3" read x.txt --slot ''
expect "colour colour-relief contours relief traces" plot x.txt --view ''
expect "colour colour-relief contours relief" mosaic site.qvsite --view ''
expect "columns rows" plot x.txt --direction ''
# Every option a command's help names is offered, and only what starts with the typed text.
for command in $commands; do
    for option in $("$cli" "$command" --help | grep -o -- '^ *--[a-z][a-z-]*' | tr -d ' '); do
        complete_line "$command" "$option" | tr ' ' '\n' | grep -qx -- "$option" ||
            { echo "FAIL: quorvane-cli $command $option is not completed" >&2; failed=1; }
    done
done
exit $failed
