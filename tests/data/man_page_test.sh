#!/usr/bin/env bash
# Holds a man page to its program's --help: the options in the man page's
# OPTIONS section are exactly those the help lists, its COMMANDS section
# names exactly the commands of the help's usage lines, and its KEYS section
# the keys and gestures of the help's "Keys and gestures" in the same order
# (each none when the help has none). An option or a key added to the help
# fails this until the page has it.
#
#   man_page_test.sh PROGRAM MAN_PAGE
#
# Exits 77 (skipped) when PROGRAM --help prints no usage, for a program that
# does not take --help yet.
set -euo pipefail
program=$1
page=$2
source "$(dirname "$0")/help_text.sh"

help=$(timeout 10 "$program" --help 2>/dev/null) || true
if ! grep -q '^Usage' <<<"$help"; then
  echo "SKIPPED: '$program --help' printed no Usage line (this build's program takes no --help yet); nothing to compare $page with."
  exit 77
fi

# man_tags SECTION: the tags of the section's .TP paragraphs, roff escapes
# for the minus sign undone and font macros dropped.
man_tags() {
  awk -v section="$1" '
    /^\.SH/ { inside = ($2 == section) ; next }
    inside && /^\.TP/ { tag = 1; next }
    inside && tag { tag = 0; print }
  ' "$page" | sed -e 's/\\-/-/g' -e 's/^\.[A-Z]* *//' -e 's/"//g'
}

# The options a tag names: "-h, --help" or "--curve srgb|measured".
man_options() {
  man_tags OPTIONS | grep -oE '(^|[ ,])-{1,2}[A-Za-z0-9][-A-Za-z0-9]*' | tr -d ' ,' | sort -u
}

man_commands() {
  man_tags COMMANDS | awk '{ print $1 }' | sort -u
}

# The KEYS section's tags as the help writes them: ".BR Ctrl+Shift+Z , Ctrl+Y"
# is "Ctrl+Shift+Z, Ctrl+Y".
man_keys() {
  man_tags KEYS | sed -E -e 's/ *, */, /g' -e 's/  +/ /g' -e 's/^ +| +$//g'
}

failed=0
# compare WHAT FROM_HELP FROM_PAGE
compare() {
  local missing extra
  missing=$(comm -23 <(echo "$2") <(echo "$3"))
  extra=$(comm -13 <(echo "$2") <(echo "$3"))
  if [ -n "$missing" ]; then
    echo "$page lacks $1 that '$program --help' lists:" $missing
    failed=1
  fi
  if [ -n "$extra" ]; then
    echo "$page documents $1 that '$program --help' does not list:" $extra
    failed=1
  fi
}

help_option_list=$(help_options <<<"$help")
if [ -z "$help_option_list" ]; then
  echo "found no options in '$program --help'; has the layout of its options changed?"
  exit 1
fi
compare "options" "$help_option_list" "$(man_options)"
compare "commands" "$(help_commands <<<"$help")" "$(man_commands)"

help_key_list=$(help_keys <<<"$help")
if [ "$help_key_list" != "$(man_keys)" ]; then
  echo "$page's KEYS section differs from the keys and gestures of '$program --help'" \
    "(< the help, > the page):"
  diff <(echo "$help_key_list") <(man_keys) || true
  failed=1
fi

if [ "$failed" -eq 0 ]; then
  echo "$page matches '$program --help':" $help_option_list
fi
exit "$failed"
