#!/usr/bin/env bash
# Holds the bash completion of unveil-cli to the program's --help: the first
# word completes to exactly the commands of the help's usage lines; after each
# command, "-" completes to exactly the options the help gives that command;
# an option whose value is a choice of words ("--curve srgb|measured")
# completes to those words; other words complete to file names.
#
#   completion_test.sh PROGRAM COMPLETION_SCRIPT
set -euo pipefail
program=$1
script=$2
source "$(dirname "$0")/help_text.sh"
help=$("$program" --help)

source "$script"
# compopt only works while bash itself is completing; the tests call the
# completion function directly.
compopt() { :; }

# completions WORD...: what the completion offers for the last word.
completions() {
  COMP_WORDS=(unveil-cli "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _unveil_cli
  if [ ${#COMPREPLY[@]} -gt 0 ]; then printf '%s\n' "${COMPREPLY[@]}" | sort -u; fi
}

failed=0
# expect WHAT EXPECTED ACTUAL
expect() {
  if [ "$2" != "$3" ]; then
    echo "completing $1 offers:" $3
    echo "  expected:" $2
    failed=1
  fi
}

commands=$(help_commands <<<"$help")
if [ -z "$commands" ]; then
  echo "found no commands in '$program --help'; has its usage changed?"
  exit 1
fi
expect "the command" "$commands" "$(completions '')"

for command in $commands; do
  expect "the options of $command" "$(help_options "$command" <<<"$help")" \
    "$(completions "$command" -)"
  while read -r option choices; do
    [ -n "$option" ] || continue
    expect "the value of $command $option" "$(tr '|' '\n' <<<"$choices" | sort -u)" \
      "$(completions "$command" "$option" '')"
  done < <(help_options --values "$command" <<<"$help")
done

# File names, including one with a blank, for inputs and outputs.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
touch "$work/street.jpg" "$work/night shot.png"
cd "$work"
expect "an input file name" "$(printf '%s\n' 'night shot.png' street.jpg)" \
  "$(completions additive --white 1,2,3 '')"
expect "an output file name" "night shot.png" "$(completions additive street.jpg n)"

if [ "$failed" -eq 0 ]; then echo "the completion of $(basename "$script") matches '$program --help'"; fi
exit "$failed"
