# bash completion of quorvane-cli: its commands, each command's options (read from the
# command's own --help, so that they never fall behind), step names, export formats and views.

_quorvane_cli_commands()
{
    "$1" --help 2>/dev/null | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p'
}

_quorvane_cli_steps()
{
    local steps
    steps="$("$1" process --list-steps 2>/dev/null | awk '/^  [^ ]/ {print $1}')"
    [ -n "$steps" ] || steps="clip clip-percentile despike destripe highpass lowpass destagger multiply add zmt deslope detrend gaussian notch"
    echo "$steps"
}

_quorvane_cli()
{
    local cur prev cli command words
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    cli="${COMP_WORDS[0]}"
    COMPREPLY=()

    if [ "$COMP_CWORD" -eq 1 ]; then
        words="$(_quorvane_cli_commands "$cli") help --help --version"
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return 0
    fi
    command="${COMP_WORDS[1]}"

    case "$prev" in
    --format)
        case "$command" in
        decode | encode) words="1 2" ;;
        mosaic) words="GTiff AAIGrid GSAG GS7BG XYZ csv png picture report" ;;
        *) words="GTiff AAIGrid GSAG GS7BG XYZ csv png picture" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return 0
        ;;
    --step)
        mapfile -t COMPREPLY < <(compgen -W "$(_quorvane_cli_steps "$cli")" -- "$cur")
        return 0
        ;;
    --slot)
        mapfile -t COMPREPLY < <(compgen -W "0 1 2 3" -- "$cur")
        return 0
        ;;
    --scale)
        mapfile -t COMPREPLY < <(compgen -W "0 1 2" -- "$cur")
        return 0
        ;;
    --view)
        words="colour relief colour-relief contours"
        [ "$command" = plot ] && words="$words traces"
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return 0
        ;;
    --direction)
        mapfile -t COMPREPLY < <(compgen -W "rows columns" -- "$cur")
        return 0
        ;;
    --dir)
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return 0
        ;;
    -o | --recipe | --device)
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
        ;;
    esac

    if [ "$command" = help ]; then
        [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "$(_quorvane_cli_commands "$cli")" -- "$cur")
        return 0
    fi
    if [[ "$cur" == -* ]]; then
        words="$("$cli" "$command" --help 2>/dev/null | grep -o -- '\(^\|[ ,[|]\)--\?[a-z][a-z-]*' |
            sed 's/^[ ,[|]//' | sort -u)"
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}
complete -o filenames -F _quorvane_cli quorvane-cli
