#pragma once

#include <QColor>

// The semantic colours of the desktop for a light or a dark appearance: the
// window background, the label styles and the warning orange. They follow the
// appearance the design system reads, not the widget palette, which on Linux
// often disagrees with the desktop's colour scheme.
class SystemColours {
public:
    SystemColours() = delete;

    // What a component asks for, resolved at paint time.
    enum class Ink { primary, secondary, tertiary, teal, mint, orange, warningText, white };

    static QColor windowBackground(bool dark);
    // The primary (first-level) foreground style.
    static QColor label(bool dark);
    // The secondary (second-level) foreground style.
    static QColor secondaryLabel(bool dark);
    // The tertiary (third-level) foreground style: glyphs that only hint.
    static QColor tertiaryLabel(bool dark);
    // The warning orange of glyphs and dots.
    static QColor orange(bool dark);
    // The same hue for words (a warning line): on a light appearance the
    // orange itself reads at 2:1 on the window background, so it is darker
    // there, enough for small text.
    static QColor warningText(bool dark);
    // A divider line.
    static QColor separator(bool dark);

    static QColor ink(Ink ink, bool dark);
};
