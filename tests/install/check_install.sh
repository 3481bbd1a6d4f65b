#!/usr/bin/env bash
# Installs a built tree into a fresh prefix, as the README's install command
# does, and checks what the desktop needs of it:  check_install.sh BUILD_DIR
set -euo pipefail
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() {
  echo "FAIL: $1" >&2
  exit 1
}
cmake --install "$1" --prefix "$prefix" >/dev/null
[[ -x "$prefix/bin/ravelond" ]] || fail "no program in bin/"
entry="$prefix/share/applications/app.ravelond.Ravelond.desktop"
desktop-file-validate "$entry" || fail "the launcher entry does not validate"
# By its installed path: a desktop shows the entry only when it finds the program.
grep -qx "Exec=$prefix/bin/ravelond --open-image %F" "$entry" || fail "the launcher entry does not start the installed program"
icon="$(sed -n 's/^Icon=//p' "$entry")"
# The icon theme specification asks every application for at least a 48x48 icon in hicolor.
[[ -s "$prefix/share/icons/hicolor/48x48/apps/$icon.png" ]] || fail "no 48x48 icon named $icon"
[[ -s "$prefix/share/icons/hicolor/256x256/apps/$icon.png" ]] || fail "no 256x256 icon named $icon"
for script in worker.py setup_mlx.py; do
  [[ -s "$prefix/share/ravelond/Ravelond_Ravelond.bundle/MLX/$script" ]] || fail "no $script in the resource bundle"
done
echo "installed whole"
