#!/bin/sh
# quorvel-cli's own help for help2man: the help of every command
# (--help-all), with the commands as a section of their own and each
# command a subsection, and the exit codes as the section EXIT STATUS.
# The program is $QUORVEL_CLI.
set -e
if [ "$1" = "--version" ]; then
    exec "$QUORVEL_CLI" --version
fi
"$QUORVEL_CLI" --help-all | awk '
    /^Subcommands:/ { print "*Commands*"; print ""; commands = 1; next }
    commands && /^Exit codes:/ {
        print "*Exit status*"; print ""; sub(/^Exit codes: /, ""); print; next
    }
    commands && /^[a-z]/ { print $0 ":"; described = 0; next }
    commands && /^  (Positionals|Options|Subcommands):$/ { next }
    commands && /^  [^ ]/ && !described { print; print ""; described = 1; next }
    commands && /^    / { print substr($0, 3); next }
    { print }'
