# bash completion for quorvel-cli: commands, options and their values, and
# the NAME of a command completed from the name server, one level at a
# time like a path, when a target is known (--ns on the line, else
# $QUORVEL_NS). The commands and options come from the program's own help;
# names from its complete-name, bounded to one second in all, so a server
# that does not answer in time offers nothing.

# The words of the line up to the cursor, with host:port kept whole.
_quorvel_cli_words() {
    if declare -F _get_comp_words_by_ref >/dev/null; then
        _get_comp_words_by_ref -n := cur words cword
    else
        # Without bash-completion: bash split host:port at the colon; the
        # parts go back together.
        local i word
        words=()
        cword=0
        for ((i = 0; i < ${#COMP_WORDS[@]}; ++i)); do
            word=${COMP_WORDS[i]}
            if [[ ${#words[@]} -gt 0 && ($word == : || ${words[-1]} == *:) ]]; then
                words[-1]+=$word
            else
                words+=("$word")
            fi
            if ((i == COMP_CWORD)); then
                cword=$((${#words[@]} - 1))
            fi
        done
        cur=${words[cword]}
    fi
}

# The word as typed, without its shell quoting, in typed; open is the
# quote still open at its end (' or "), else empty. Backslashes, single
# and double quotes as bash reads them; nothing is expanded.
_quorvel_cli_dequote() {
    local word=$1 i c
    typed=""
    open=""
    for ((i = 0; i < ${#word}; ++i)); do
        c=${word:i:1}
        if [[ $open == "'" ]]; then
            if [[ $c == "'" ]]; then open=""; else typed+=$c; fi
        elif [[ $open == '"' ]]; then
            if [[ $c == '"' ]]; then
                open=""
            elif [[ $c == "\\" && ${word:i+1:1} == [\$\`\"\\] ]]; then
                typed+=${word:i+1:1}
                ((++i))
            else
                typed+=$c
            fi
        elif [[ $c == "\\" ]]; then
            typed+=${word:i+1:1}
            ((++i))
        elif [[ $c == "'" || $c == '"' ]]; then
            open=$c
        else
            typed+=$c
        fi
    done
}

# The names of the commands, or with a command its options, from --help.
_quorvel_cli_help() {
    local program=$1
    shift
    "$program" "$@" --help 2>/dev/null | awk '
        /^Subcommands:/ { commands = 1; next }
        /^[^ ]/ { commands = 0 }
        commands && /^  [a-z]/ { print $1; next }
        /^ *-/ {
            n = split($1, names, ",")
            for (i = 1; i <= n; ++i) if (names[i] ~ /^-/) print names[i]
        }'
}

_quorvel_cli() {
    local cur words cword
    _quorvel_cli_words
    local program=${words[0]}
    local prev=${words[cword - 1]}

    # Option values.
    case $prev in
        --giop)
            mapfile -t COMPREPLY < <(compgen -W "1.0 1.1 1.2" -- "$cur")
            return
            ;;
        --op)
            mapfile -t COMPREPLY < \
                <(compgen -W "resolve resolve-str list bind-unbind mixed" -- "$cur")
            return
            ;;
        --log | --merge | --junit | --tls-ca | --tls-cert | --tls-key | --tls-key-pass-file)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        --ns | --timeout | --max-depth | --batch | --jobs | -c | --count | --threads | \
            --duration | --calls | --rate | --warmup | --name | --bindings | --max-errors | \
            --restart-cmd)
            return
            ;;
    esac

    # The command, the target and the position of the word among the
    # command's arguments.
    local command="" sub="" ns="" giop="" argument=0 i
    for ((i = 1; i < cword; ++i)); do
        case ${words[i]} in
            --ns) ns=${words[i + 1]}; ((++i)) ;;
            --giop) giop=${words[i + 1]}; ((++i)) ;;
            --timeout | --log | --max-depth | --batch | --jobs | -c | --count | --op | --threads | \
                --duration | --calls | --rate | --warmup | --name | --bindings | --max-errors | \
                --merge | --junit | --restart-cmd | --tls-ca | --tls-cert | --tls-key | --tls-key-pass-file) ((++i)) ;;
            -*) ;;
            *)
                if [[ -z $command ]]; then
                    command=${words[i]}
                elif [[ $command == ior && -z $sub ]]; then
                    sub=${words[i]}
                else
                    ((++argument))
                fi
                ;;
        esac
    done

    if [[ $cur == -* || -z $command ]]; then
        # The program's options and commands; with a command, its own
        # options too (the program's stand before or after it).
        local -a helped
        mapfile -t helped < <(_quorvel_cli_help "$program")
        if [[ -n $command ]]; then
            # shellcheck disable=SC2086  # an empty sub is no word
            mapfile -t -O "${#helped[@]}" helped < <(_quorvel_cli_help "$program" $command $sub)
        fi
        local candidates
        if [[ $cur == -* ]]; then
            candidates=$(printf '%s\n' "${helped[@]}" | grep '^-' | sort -u)
        else
            candidates=$(printf '%s\n' "${helped[@]}" | grep -v '^-')
        fi
        mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
        return
    fi

    if [[ $command == ior && -z $sub ]]; then
        mapfile -t COMPREPLY < <(compgen -W "decode" -- "$cur")
        return
    fi

    # The first argument of these commands is a NAME.
    case $command in
        list | resolve | bind | rebind | bind-context | rebind-context | bind-new-context | \
            unbind | destroy | remove | resolve-str) ;;
        *) return ;;
    esac
    [[ $argument -eq 0 ]] || return
    [[ -n $ns ]] || ns=${QUORVEL_NS:-}
    [[ -n $ns ]] || return
    local -a options=(--ns "$ns" --timeout 400)
    [[ -n $giop ]] && options+=(--giop "$giop")
    # The program reads the name as the shell hands it over, so the word
    # goes without its quoting, and each candidate comes back quoted for
    # the shell: "sl\/ash" as sl\\/ash, "my app" as my\ app.
    local typed open
    _quorvel_cli_dequote "$cur"
    local -a names
    mapfile -t names < <(timeout 1 "$program" "${options[@]}" complete-name -- "$typed" \
        2>/dev/null)
    COMPREPLY=()
    local name rest
    for name in "${names[@]}"; do
        [[ ${name:0:${#typed}} == "$typed" ]] || continue
        rest=${name:${#typed}}
        if [[ -n $open ]]; then
            # Inside an open quote the shell takes the name as it is.
            COMPREPLY+=("$name")
        elif [[ -n $rest ]]; then
            COMPREPLY+=("$cur$(printf '%q' "$rest")")
        else
            COMPREPLY+=("$cur")
        fi
        # A context goes on with its bindings: no blank behind it.
        [[ $name == */ ]] && compopt -o nospace 2>/dev/null
    done
}

complete -F _quorvel_cli quorvel-cli
