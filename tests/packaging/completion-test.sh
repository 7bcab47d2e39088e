#!/usr/bin/env bash
# The bash completion offers every command dgr has and every option each command's help
# names. Usage: completion-test.sh DGR COMPLETION-SCRIPT
set -euo pipefail
dgr=$1
source "$2"

complete_words() {  # the words typed so far, the last one being completed
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _dgr
  printf '%s\n' "${COMPREPLY[@]}"
}

failed=0
commands=$("$dgr" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p')
[[ -n $commands ]] || { echo "dgr --help lists no commands"; exit 1; }
offered=$(complete_words dgr "")
for command in $commands; do
  grep -qx "$command" <<<"$offered" || { echo "command '$command' is not completed"; failed=1; }
  options=$("$dgr" "$command" --help | { grep -o -- '--[a-z][a-z-]*' || true; } | sort -u)
  offered_options=$(complete_words dgr "$command" --)
  for option in $options; do
    grep -qx -- "$option" <<<"$offered_options" || { echo "option '$option' of '$command' is not completed"; failed=1; }
  done
done
[[ $(complete_words dgr export in.dgr --engine d) == direct2d ]] || { echo "engine values are not completed"; failed=1; }
[[ $(complete_words dgr library a) == add ]] || { echo "library actions are not completed"; failed=1; }
[[ $(complete_words dgr render in.dgr out.png --compression 9) == 9 ]] || { echo "compression levels are not completed"; failed=1; }
exit $failed
