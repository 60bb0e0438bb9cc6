# bash completion for quorvel, the desktop program: its options and the preferences file.

_quorvel()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    case $prev in
        --preferences | -preferences)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
            ;;
        -platform | --platform)
            mapfile -t COMPREPLY < <(compgen -W "xcb wayland offscreen" -- "$cur")
            return
            ;;
    esac
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "--preferences --start --version --help -h" -- "$cur")
    fi
}

complete -F _quorvel quorvel
