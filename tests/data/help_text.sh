# Reads a program's --help text, for the tests that hold the man pages and the
# bash completion to it. Sourced; every function reads the help on stdin.
#
# The help's layout, as both programs print it:
#   Usage: PROGRAM [FILE]              or  Usage:
#                                            PROGRAM COMMAND [options] ...
#   Options:                           or  Options of A and B (...):
#     -h, --help     text                    --curve srgb|measured  text
#                    continued text                                 continued
#   Keys and gestures:                 (the window's only)
#     Ctrl+Shift+Z, Ctrl+Y  text
#     A gesture too long for the column
#                           text
# A section header starts in column 1 with "Options" and ends at the first
# line ending in ":"; "Options:" and "Options of every command" apply to every
# command, "Options of A and B" or "Options of A, B and C" to those commands.

# help_commands: the commands named by the usage lines (the word after the
# program's name, "a|b" for two), one a line.
help_commands() {
  awk '
    /^Usage:/ {
      usage = 1
      sub(/^Usage: */, "")
      if ($0 == "") next
    }
    usage && /^$/ { exit }
    usage && program == "" { program = $1 }
    usage && $1 == program && $2 ~ /^[a-z][-a-z|]*$/ {
      count = split($2, names, "|")
      for (i = 1; i <= count; i++) print names[i]
    }
  ' | sort -u
}

# help_options [COMMAND]: every option (-x, --name) in the options sections
# that apply to COMMAND, or in all of them without COMMAND; one a line.
# With --values, each line is "OPTION VALUE|VALUE" for options whose argument
# is a choice of words, such as "--curve srgb|measured".
help_options() {
  local values=0
  if [ "${1:-}" = --values ]; then
    values=1
    shift
  fi
  awk -v command="${1:-}" -v values="$values" '
    function applies(scope,    count, i, names) {
      if (command == "" || scope == "" || scope == "every command") return 1
      gsub(/,| and /, " ", scope)
      count = split(scope, names, " ")
      for (i = 1; i <= count; i++) if (names[i] == command) return 1
      return 0
    }
    /^Options/ {
      scope = $0
      sub(/^Options( of)? */, "", scope)
      sub(/ *[(:].*$/, "", scope)
      inside = applies(scope)
      header = $0 !~ /:$/
      next
    }
    header { header = $0 !~ /:$/; next }
    /^[^ ]/ { inside = 0 }
    inside && /^ +-/ {
      line = $0
      sub(/^ +/, "", line)
      while (match(line, /^-[-A-Za-z0-9]+/)) {
        option = substr(line, 1, RLENGTH)
        line = substr(line, RLENGTH + 1)
        if (line ~ /^, /) {
          if (!values) print option
          line = substr(line, 3)
          continue
        }
        if (values) {
          if (match(line, /^ [a-z]+(\|[a-z]+)+/)) print option, substr(line, 2, RLENGTH - 1)
        } else {
          print option
        }
        break
      }
    }
  ' | sort -u
}

# help_keys: the first column of the "Keys and gestures" section, in order,
# one row a line ("Ctrl+Shift+Z, Ctrl+Y", "Right click on the picture");
# nothing for a help without one.
help_keys() {
  awk '
    /^Keys and gestures:$/ { inside = 1; next }
    inside && !/^ / { exit }
    inside && /^  [^ ]/ {
      row = substr($0, 3)
      sub(/  .*$/, "", row)
      print row
    }
  '
}
