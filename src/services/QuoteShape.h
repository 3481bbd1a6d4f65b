#pragma once

#include <QImage>
#include <QString>

#include <vector>

namespace tesseract {
class ResultIterator;
}

// Straight or curly, as drawn. Tesseract's English model has seen mostly
// typeset text and reads a straight quote as a curly one ("‘main’" for
// 'main'), surely; screens show straight quotes in code, terminals and most
// interface text. The two quotes of a straight pair are one glyph; a curly
// pair's are each other turned half round. A lone straight quote stands
// upright; curly ones lean like a comma, in a sans face at least.
class QuoteShape {
public:
    // One quote as Tesseract read it, with its ink.
    struct Mark {
        qsizetype at = 0; // in the word's text
        QImage glyph;     // ink dark on light
        float confidence = 0;
    };

    // Glyphs are compared at this size.
    static constexpr int comparedSide = 12;

    // Whether an opening and a closing quote are the same glyph (a straight
    // pair) rather than one the other turned half round (a curly pair, "‘"
    // and "’"): two readings of one quotation that must agree.
    static bool drawnAlike(const QImage &opening, const QImage &closing);

    // The quotes of `word` (an iterator at a word), with their ink; none
    // when the symbols do not spell `text` one character each.
    static std::vector<Mark> marksOf(const tesseract::ResultIterator &word, const QString &text);

    // Whether `c` is a curly quote, and the straight one it stands for.
    static bool isCurly(QChar c);
    static QChar straightened(QChar c);

    // Whether the marks in `glyph` (ink dark on light) stand upright.
    static bool standsUpright(const QImage &glyph);
};
