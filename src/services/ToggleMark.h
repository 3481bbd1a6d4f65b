#pragma once

#include <QImage>
#include <QRect>

// The check box or radio button in front of a label, which Tesseract reads
// as a symbol ("®", "@", "©", "®@"). Its shape alone does not tell it from
// text a line may start with ("©", "//", "/*"): its ink does. A box or ring
// is solid (a filled box with its tick cut out) or an outline whose middle
// holds nothing but a solid dot; "©" holds a letter there, joined to its ring
// or not, and "//" and "/*" their strokes.
class ToggleMark {
public:
    // A toggle is about as wide as tall and at least as tall as this share of
    // the capitals of the label after it.
    static constexpr double aspectLimit = 1.3;
    static constexpr double heightOverCapital = 0.9;
    // A dot inside a ring fills at least this share of its box; a letter's
    // strokes fill less.
    static constexpr double dotFill = 0.6;

    // Whether a word with box `box`, holding no letter or digit, is shaped
    // like a toggle in front of a label whose capitals are `labelCapitalHeight`.
    static bool isShaped(const QRect &box, int labelCapitalHeight);

    // Whether `ink` (the word's box of the binarised page, ink dark on light)
    // is a toggle's.
    static bool isToggleInk(const QImage &ink);
};
