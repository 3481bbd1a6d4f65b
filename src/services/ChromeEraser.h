#pragma once

#include <QRect>

#include <vector>

class ScreenPage;

// The lines a toolkit draws around and between text: a field's sunken frame,
// a table's grid and column rules, the rule under a header, a group box.
// Tesseract reads their edges as "|", "[" and "_", or lets them swallow the
// spaces of the text inside. They are found as straight strokes, thin and
// much longer than the page's letters are tall, that meet each other (a
// frame's corners, a grid's crossings) or run across the page, and are
// painted over with the ground before recognition. A glyph ("|", "_", "[")
// is never that long, and a run of glyphs that joins into a line ("~~~~",
// "____") meets no side.
class ChromeEraser {
public:
    // A horizontal stroke this many letter heights long is a rule; a vertical
    // one as long is a column rule, and from the shorter length on it is the
    // side of a frame when a rule runs along its end.
    static constexpr double ruleOverLetters = 3;
    // A horizontal stroke this long is a rule even where it meets no side (a
    // header's underline, a separator across a dialog).
    static constexpr double longRuleOverLetters = 10;
    static constexpr double frameSideOverLetters = 1.5;
    // A rule is at most this thick, in letter heights (at least two pixels):
    // a filled bar or a bold letter's stem is thicker.
    static constexpr double thickestRuleOverLetters = 0.25;
    // Along at least one side of a rule at most this share of the pixels is
    // ink (where other rules or glyphs touch it); a wave's crests cover more
    // on both sides.
    static constexpr double inkBesideRule = 0.2;
    // Larger pages (more than a 4K screen: photos, scans) are left as they
    // are: their strokes are seldom a toolkit's, and finding them would cost
    // a large page a quarter of a second.
    static constexpr double largestPixelCount = 8'500'000;

    static void erase(ScreenPage &page);

    // Of `strokes` (horizontal, as boxes), those that meet or cross one of the
    // vertical strokes `sides` or are long rules, for letters `letterHeight` tall.
    static std::vector<QRect> horizontalChrome(const std::vector<QRect> &strokes, const std::vector<QRect> &sides,
                                               int letterHeight);

    // Of `strokes` (vertical, as boxes), those that are column rules or
    // frame sides against the horizontal `rules`, for letters `letterHeight` tall.
    static std::vector<QRect> verticalChrome(const std::vector<QRect> &strokes, const std::vector<QRect> &rules,
                                             int letterHeight);
};
