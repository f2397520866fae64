#!/usr/bin/env bash
# Holds the window's manual to the program: the usage block under
# "## `unveil --help`" is exactly what PROGRAM --help prints, and the first
# column of the table under "## Keys and gestures" names the help's keys and
# gestures, in the same order. A key added to the window's command table
# fails this until the manual has it.
#
#   window_manual_test.sh PROGRAM MANUAL
set -euo pipefail
program=$1
manual=$2
source "$(dirname "$0")/help_text.sh"

help=$(timeout 10 "$program" --help)
failed=0

# The fenced block after the heading, without its fences.
manual_help=$(awk '
  $0 == "## `unveil --help`" { heading = 1; next }
  heading && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }
' "$manual")
if [ "$help" != "$manual_help" ]; then
  echo "$manual's usage block differs from '$program --help' (< the help, > the manual):"
  diff <(echo "$help") <(echo "$manual_help") || true
  failed=1
fi

# The table's first cells, below its header row and the rule under it.
manual_keys=$(awk '
  $0 == "## Keys and gestures" { heading = 1; next }
  heading && /^## / { exit }
  heading && /^\|/ { if (++row > 2) { split($0, cells, "|"); gsub(/^ +| +$/, "", cells[2]); print cells[2] } }
  heading && row > 0 && !/^\|/ { exit }
' "$manual")
help_key_list=$(help_keys <<<"$help")
if [ -z "$help_key_list" ]; then
  echo "found no keys in '$program --help'; has the layout of its key section changed?"
  exit 1
fi
if [ "$help_key_list" != "$manual_keys" ]; then
  echo "$manual's table of keys and gestures differs from '$program --help' (< the help, > the manual):"
  diff <(echo "$help_key_list") <(echo "$manual_keys") || true
  failed=1
fi

if [ "$failed" -eq 0 ]; then
  echo "$manual matches '$program --help': its usage and $(wc -l <<<"$help_key_list") keys and gestures"
fi
exit "$failed"
