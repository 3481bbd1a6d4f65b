#!/usr/bin/env bash
# Installs what is missing, builds Ravelond and starts it with the given
# arguments, giving the terminal back once it is up (see launch.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DRAVELOND_BUILD_TESTS=OFF -DRAVELOND_BUILD_BENCH=OFF >/dev/null
# Everything, not only the program: `cmake --install` also puts its icons and
# launcher entry in place, and they must be built for it.
cmake --build "$root/build/release"
exec "$root/scripts/launch.sh" "$root/build/release/src/ravelond" "$@"
