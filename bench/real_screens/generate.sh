#!/bin/bash
# Remakes the real-screen crops of the OCR benchmark: what a headless
# browser, GTK dialogs (zenity), Qt widgets and terminals draw, each saved
# with the exact text it shows (NAME.txt beside NAME.png or NAME.jpg).
#
# The crops come in two parts, split by font and program before anything was
# measured on them. crops/ is the tuning part (DejaVu; Noto Sans, Liberation
# Sans and Hack in Qt's Fusion style and xterm): steps and thresholds may be
# fitted to it. held-out/ only judges them: other faces (Liberation Serif and
# Mono, Noto Serif, Cantarell, Roboto, Open Sans, Inter, Fira Code), other
# programs and looks (Qt's Windows style and a dark palette, rxvt-unicode,
# man), grayscale and subpixel anti-aliasing, full, slight and no hinting,
# JPEG at quality 60 to 80.
#
# Needs (for generating only): chromium xterm rxvt-unicode zenity openbox
# imagemagick xvfb x11-utils xdotool gcc g++ pkg-config man-db, the fonts
# (fonts-dejavu fonts-noto-core fonts-liberation2 fonts-hack fonts-cantarell
# fonts-roboto-unhinted fonts-open-sans fonts-inter fonts-firacode) and the
# Qt 6 development files.
#   bench/real_screens/generate.sh [tuning] [held-out]
# Without arguments both parts are remade. Without chromium or zenity the
# tuning part's browser or GTK crops stay as they are.
# Every step waits for a state (the X server answering, the window manager
# running, a window shown with the focus and drawn alike twice running), so a
# remade set is the same picture for picture.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
parts=("$@")
((${#parts[@]})) || parts=(tuning held-out)
wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
tools=(xterm openbox convert import Xvfb xdpyinfo xprop xdotool gcc g++ pkg-config)
has() { command -v "$1" >/dev/null; }
wants held-out && tools+=(urxvt man)
for tool in "${tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "generate.sh: $tool is missing; the crops stay as they are" >&2; exit 1; }
done
out="$here/crops"
held="$here/held-out"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8
# The generic families ("Sans", "monospace"), which GTK, openbox and Qt ask
# for, are DejaVu whatever else the machine has; the other faces are asked
# for by name. How glyphs are drawn (hinting, grayscale or subpixel
# anti-aliasing) is chosen per program run with fonts_for.
fonts_for() { # hintstyle rgba: sets FONTCONFIG_FILE
    mkdir -p "$work/font-cache"
    cat >"$work/fonts-$1-$2.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <cachedir>$work/font-cache</cachedir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>Sans</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias binding="strong"><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
  <match target="pattern">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>$([[ $1 == hintnone ]] && echo false || echo true)</bool></edit>
    <edit name="hintstyle" mode="assign"><const>$1</const></edit>
    <edit name="rgba" mode="assign"><const>$2</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
CONF
    export FONTCONFIG_FILE="$work/fonts-$1-$2.conf"
}
fonts_for hintslight none
# GTK's caret would blink in and out of the dialogs' fields.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"

# Crops carry no time stamps (-strip), so that a remade set differs only
# where the drawing does.
# Keeps the crop to what is drawn, with a margin of the page's own colour.
trimmed() { convert "$1" -fuzz 2% -trim +repage -bordercolor "$(convert "$1" -format '%[pixel:p{0,0}]' info:)" -border "$2" -strip "$3"; }

browser() { # name width height scale
    chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars --force-device-scale-factor="$4" \
        --window-size="$2,$3" --screenshot="$work/$1.png" "file://$here/pages/$5.html" >/dev/null 2>&1
}

mkdir -p "$out"
if wants tuning && has chromium; then
for page in nav buttons pricing order footer code dark chat menu list quote; do
    browser "browser-$page" 700 260 1 "browser-$page"
    trimmed "$work/browser-$page.png" 6 "$out/browser-$page.png"
    cp "$here/pages/browser-$page.txt" "$out/browser-$page.txt"
done
# A HiDPI screen draws everything twice as large.
for page in menu footer order; do
    browser "x2-$page" 700 260 2 "browser-$page"
    trimmed "$work/x2-$page.png" 12 "$out/x2-$page.png"
    cp "$here/pages/browser-$page.txt" "$out/x2-$page.txt"
done
# Screenshots passed around as JPEG.
quality=60
for page in buttons chat pricing dark; do
    convert "$out/browser-$page.png" -quality "$quality" -strip "$out/jpeg-$page.jpg"
    cp "$here/pages/browser-$page.txt" "$out/jpeg-$page.txt"
    quality=$((quality + 5))
done
fi

# A desktop: X server and window manager for the dialogs and the terminal.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp &
export DISPLAY=$display
# Polls a state every tenth of a second, for at most 30 seconds.
await() { # description command...
    local tries=300
    until "${@:2}"; do
        tries=$((tries - 1))
        if ((tries == 0)); then
            echo "generate.sh: timed out waiting for $1" >&2
            exit 1
        fi
        sleep 0.1
    done
}
await "the X server" eval 'xdpyinfo >/dev/null 2>&1'
openbox &
await "openbox" eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'

# Grabs the window named TITLE that is shown and has the focus into FILE;
# true once two grabs running are of the same window and the same pixels.
settled() { # title file [frame]
    local active
    active=$(xdotool getactivewindow 2>/dev/null) || return 1
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | grep -qx "$active" || return 1
    import ${3:+-frame} -window "$active" "$2" 2>/dev/null || return 1
    local grab
    grab="$active $(convert "$2" rgb:- | md5sum)"
    [[ $grab == "$last_grab" ]] && return 0
    last_grab=$grab
    return 1
}

window_shot() { # title name [frame]
    # Toolkits map and remap their windows while they start: the one to take
    # is the one shown with the focus once its drawing has settled.
    last_grab=
    await "the window '$1' to settle" settled "$1" "$work/$2.png" "${3:-}"
    xdotool windowkill "${last_grab%% *}" || true
}

# GTK dialogs with their title bar (title, window buttons, the dialog's icon).
if wants tuning && has zenity; then
zenity --question --title="Unsaved changes" --text="Save changes to \"report.odt\" before closing?" \
    --ok-label=Save --cancel-label="Close without saving" &
window_shot "Unsaved changes" gtk-question frame
printf 'Unsaved changes\nSave changes to "report.odt" before closing?\nClose without saving Save\n' > "$out/gtk-question.txt"
zenity --entry --title="Rename file" --text="New name:" --entry-text="Invoice-2024-03.pdf" &
window_shot "Rename file" gtk-entry frame
printf 'Rename file\nNew name:\nInvoice-2024-03.pdf\nCancel OK\n' > "$out/gtk-entry.txt"
zenity --warning --title="Disk almost full" --text="Only 1.2 GB left on /home. Free some space to keep working." &
window_shot "Disk almost full" gtk-warning frame
printf 'Disk almost full\nOnly 1.2 GB left on /home. Free some space to keep working.\nOK\n' > "$out/gtk-warning.txt"
for name in gtk-question gtk-entry gtk-warning; do
    convert "$work/$name.png" -strip "$out/$name.png"
done
fi

# Terminals: the text is the command's own output.
mkdir -p "$work/listing"
(cd "$work/listing" &&
    head -c 1832 /dev/zero >README.md && head -c 20480 /dev/zero >build.log && mkdir src docs &&
    head -c 377 /dev/zero >Makefile && ln -s src/main.c main.c &&
    touch -h -d '2024-03-04 09:15' README.md build.log src docs Makefile main.c)
ls_output=$(cd "$work/listing" && TZ=UTC ls -l --time-style='+%b %e %H:%M')
# Two errors: operands that are names get a "^" under the operator only;
# operands that are calls are underlined too ("~~~~~~ ^ ~~~~~~") and
# labelled with their types.
cat >"$work/main.c" <<'C'
#include <stdio.h>
struct point { int x, y; };
struct point centre(void);
int margin(void);
int main(void)
{
    struct point origin = {1, 2};
    int offset = 40;
    int shifted = origin + offset;
    int moved = centre() + margin();
    printf("%d %d\n", shifted, moved);
}
C
gcc_output=$(cd "$work" && LC_ALL=C gcc -fdiagnostics-color=never -c main.c 2>&1 || true)
# A unified diff of C code: comments opened in the middle of a line.
printf 'int total(int *v, int n)\n{\n    int sum = 0;\n    return sum;\n}\n' >"$work/old.c"
printf 'int total(int *v, int n)\n{\n    int sum = 0; /* running total */\n    // add every value\n    for (int i = 0; i < n; ++i) sum += v[i];\n    return sum;\n}\n' >"$work/new.c"
diff_output=$(cd "$work" && diff -u --label old.c --label new.c old.c new.c || true)
# A Python traceback with its marker line (Python 3.11 and later).
traceback_output='Traceback (most recent call last):
  File "/srv/shop/cart.py", line 14, in <module>
    total = price * count
            ~~~~~~^~~~~~~
TypeError: can'"'"'t multiply sequence by non-int of type '"'"'float'"'"''
# A manual page as man formats it for 72 columns, without bold or underline.
man_output=$(MANWIDTH=72 MAN_KEEP_FORMATTING= man -P cat 1 ls 2>/dev/null | col -b | sed -n '1,14p' || true)

terminal() { # program font size colours name columns rows text [folder]
    local folder=${9:-$out} fg=black bg=white
    [[ $4 == dark ]] && fg='#e0e0e0' bg='#1e1e1e'
    printf '%s\n' "$8" >"$work/$5.out"
    case $1 in
    xterm) xterm -T "$5" -fa "$2" -fs "$3" -geometry "$6x$7" -bg "$bg" -fg "$fg" \
        -e sh -c "cat '$work/$5.out'; exec sleep infinity" & ;;
    urxvt) urxvt -title "$5" -fn "xft:$2:pixelsize=$3" -geometry "$6x$7" -bg "$bg" -fg "$fg" +sb \
        -e sh -c "cat '$work/$5.out'; exec sleep infinity" & ;;
    esac
    window_shot "$5" "$5"
    trimmed "$work/$5.png" 6 "$folder/$5.png"
    printf '%s\n' "$8" >"$folder/$5.txt"
}
if wants tuning; then
    terminal xterm "DejaVu Sans Mono" 10 light xterm-ls 66 10 "$ls_output"
    terminal xterm "DejaVu Sans Mono" 10 light xterm-gcc 84 16 "$gcc_output"
    fonts_for hintfull none
    terminal xterm Hack 10 dark xterm-diff 60 14 "$diff_output"
    terminal xterm Hack 10 light xterm-traceback 66 7 "$traceback_output"
    fonts_for hintslight none
fi
if wants held-out; then
    rm -rf "$held"
    mkdir -p "$held"
    fonts_for hintfull rgb
    terminal urxvt "Liberation Mono" 14 light urxvt-diff 60 14 "$diff_output" "$held"
    terminal urxvt "Fira Code" 13 dark urxvt-gcc 84 16 "$gcc_output" "$held"
    fonts_for hintnone none
    terminal urxvt "Liberation Mono" 13 dark urxvt-traceback 66 7 "$traceback_output" "$held"
    terminal urxvt "Fira Code" 14 light urxvt-man 74 16 "$man_output" "$held"
    fonts_for hintslight none
fi

# Qt widgets drawn by a small program of our own: the Fusion style and
# DejaVu for the tuning part, other styles, palettes and faces held out.
g++ -std=c++17 -fPIC -o "$work/qt_screens" "$here/qt_screens.cpp" $(pkg-config --cflags --libs Qt6Widgets)
qt_views() { # folder family style palette prefix
    "$work/qt_screens" "$work" "$2" "$3" "$4" "$5"
    for name in table tree form about; do
        convert "$work/$5-$name.png" -strip "$1/$5-$name.png"
        cp "$work/$5-$name.txt" "$1/$5-$name.txt"
    done
}
if wants tuning; then
    "$work/qt_screens" "$work"
    for name in qt-menu qt-table qt-wizard; do
        convert "$work/$name.png" -strip "$out/$name.png"
        cp "$work/$name.txt" "$out/$name.txt"
    done
    qt_views "$out" "Noto Sans" Fusion light qtnoto
    qt_views "$out" "Liberation Sans" Fusion dark qtliberation
fi
if wants held-out; then
    fonts_for hintfull rgb
    qt_views "$held" Roboto Windows light windows
    fonts_for hintnone none
    qt_views "$held" Cantarell Fusion dark dark
    fonts_for hintslight none
    qt_views "$held" Inter Windows dark windowsdark
    qt_views "$held" "Open Sans" Fusion light fusion
    qt_views "$held" "Liberation Serif" Windows light serif
    fonts_for hintslight rgb
    qt_views "$held" "Noto Serif" Fusion light notoserif
    fonts_for hintslight none
    # Screenshots passed around as JPEG, as chat programs send them.
    quality=60
    for name in windows-table dark-form urxvt-diff fusion-tree serif-about; do
        convert "$held/$name.png" -quality "$quality" -strip "$held/jpeg-$name.jpg"
        cp "$held/$name.txt" "$held/jpeg-$name.txt"
        quality=$((quality + 5))
    done
fi
du -sh "$out" "$held" 2>/dev/null || true
