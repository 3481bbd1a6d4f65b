#!/usr/bin/env bash
# Starts a built Ravelond and gives the terminal back once it is up:
#   launch.sh PROGRAM [ARGUMENTS...]
# What the program says while it starts (no display, no tray, a failed
# hand-over) still reaches the terminal; then it leaves the terminal and runs
# on in a session of its own, so closing the terminal does not end it. A launch
# that ends by itself (handing its request to the copy already running, or
# finding no display) ends this script with its status, and so does the smoke
# test, which runs in the foreground like any one-shot command. Ctrl+C while it
# starts stops it.
set -euo pipefail
program="$1"
shift

# As the program reads its command line: the first --smoke-test, with the argument after it.
arguments=("$@")
for ((i = 0; i < ${#arguments[@]}; i++)); do
  if [[ "${arguments[i]}" == --smoke-test ]]; then
    if ((i + 1 < ${#arguments[@]})); then
      exec "$program" "$@"
    fi
    break
  fi
done

# The program writes a line into this pipe once it is up (see LaunchNotice).
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
mkfifo "$folder/started"
RAVELOND_STARTED_FD=3 setsid -w "$program" "$@" </dev/null 3>"$folder/started" &
program_pid=$!
trap 'kill -TERM "$program_pid" 2>/dev/null; exit 130' INT
if read -r _ <"$folder/started"; then
  exit 0
fi
status=0
wait "$program_pid" || status=$?
exit "$status"
