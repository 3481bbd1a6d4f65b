/*
 * Reads the quotes of a recognised word as ink and judges their shape. marksOf walks the word's
 * symbols, one per character, and keeps each quote's position in the text, its binarised ink and
 * its confidence. drawnAlike scales two such glyphs to one small square and compares them as they
 * are and with one turned half round. standsUpright measures how far the upper half of the ink
 * sits right of the lower half. isCurly and straightened map the four curly quotes onto ' and ".
 */
#include "services/QuoteShape.h"

#include "services/RecognitionConfidence.h"

#include <leptonica/allheaders.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// How far the ink's upper half may sit right of its lower half, in parts of
// the ink's height, for the marks to stand upright. Both curly quotes lean
// right (their upper end is right of their lower), by 0.06 to 0.19 in the
// OCR benchmark's real-screen set; straight ones by -0.03 to 0.02.
constexpr double uprightLean = 0.045;

// Each curly single quote becomes ' and each curly double quote becomes "; any other character
// comes back as it is, which is how the callers tell a curly quote from everything else.
QChar straightenedQuote(QChar c)
{
    switch (c.unicode()) {
    case u'\u2018':
    case u'\u2019':
        return QLatin1Char('\'');
    case u'\u201C':
    case u'\u201D':
        return QLatin1Char('"');
    default:
        return c;
    }
}

// The symbol's ink as Tesseract binarised it: dark on white.
QImage binaryGlyph(const tesseract::ResultIterator &symbol)
{
    // Without a binary image the glyph is null, which normalised turns into a null image and
    // drawnAlike into "not alike".
    Pix *pix = symbol.GetBinaryImage(tesseract::RIL_SYMBOL);
    if (!pix)
        return QImage();
    const int width = pixGetWidth(pix), height = pixGetHeight(pix);
    QImage glyph(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar *row = glyph.scanLine(y);
        for (int x = 0; x < width; ++x) {
            l_uint32 value = 0;
            pixGetPixel(pix, x, y, &value);
            // A set bit is ink and becomes black (0); every other pixel becomes white (255).
            row[x] = value ? 0 : 255;
        }
    }
    pixDestroy(&pix);
    return glyph;
}

// The glyph's ink box scaled to comparedSide on each side.
QImage normalised(const QImage &glyph)
{
    const QImage grey = glyph.convertToFormat(QImage::Format_Grayscale8);
    // The box starts inverted (left past right) and each pixel darker than 128 widens it.
    int left = grey.width(), right = -1, top = grey.height(), bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // No dark pixel at all: no box to scale.
    if (right < 0)
        return QImage();
    // Scaling ignores the aspect ratio, so a tall thin quote and a short one both fill the same
    // square and only their shape is compared.
    return grey.copy(QRect(QPoint(left, top), QPoint(right, bottom)))
        .scaled(QuoteShape::comparedSide, QuoteShape::comparedSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The sum of absolute grey differences; both images come from normalised, so they have the same
// size. Three pixels differing by 255 give 765.
long difference(const QImage &a, const QImage &b)
{
    long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar *rowA = a.constScanLine(y), *rowB = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(rowA[x] - rowB[x]);
    }
    return sum;
}

} // namespace

bool QuoteShape::isCurly(QChar c)
{
    return straightenedQuote(c) != c;
}

QChar QuoteShape::straightened(QChar c)
{
    return straightenedQuote(c);
}

bool QuoteShape::drawnAlike(const QImage &opening, const QImage &closing)
{
    const QImage first = normalised(opening), second = normalised(closing);
    if (first.isNull() || second.isNull())
        return false;
    // Mirrored on both axes, the image is turned half round, as an opening curly quote is to its
    // closing one. A tie counts as alike.
    const QImage turned = second.mirrored(true, true);
    return difference(first, second) <= difference(first, turned);
}

std::vector<QuoteShape::Mark> QuoteShape::marksOf(const tesseract::ResultIterator &word, const QString &text)
{
    std::vector<Mark> marks;
    // A word without any quote skips the walk over its symbols.
    if (std::none_of(text.begin(), text.end(),
                     [](QChar c) { return straightenedQuote(c) != c || c == u'\'' || c == u'"'; }))
        return marks;
    // A copy, so walking the symbols leaves the caller's word iterator where it was.
    tesseract::ResultIterator symbol(word);
    qsizetype at = 0;
    do {
        const std::unique_ptr<char[]> utf8(symbol.GetUTF8Text(tesseract::RIL_SYMBOL));
        const QString glyph = utf8 ? QString::fromUtf8(utf8.get()) : QString();
        // A symbol of zero or several characters would put `at` out of step with the text, so the
        // word gets no marks at all.
        if (glyph.size() != 1)
            return {};
        if (straightenedQuote(glyph[0]) != glyph[0] || glyph[0] == u'\'' || glyph[0] == u'"')
            marks.push_back({at, binaryGlyph(symbol), symbol.Confidence(tesseract::RIL_SYMBOL)});
        ++at;
    } while (!symbol.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
             symbol.Next(tesseract::RIL_SYMBOL));
    // The symbols must spell exactly as many characters as the text, or no mark is returned.
    return at == text.size() ? marks : std::vector<Mark>();
}

bool QuoteShape::standsUpright(const QImage &glyph)
{
    const QImage grey = glyph.convertToFormat(QImage::Format_Grayscale8);
    int top = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            // Only the first dark pixel of a row is needed to find the ink's top and bottom rows.
            if (row[x] < 128) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    // Fewer than four rows of ink are too short to show a lean.
    if (top < 0 || bottom - top < 3)
        return false;
    // The middle rounds up: ink rows 2 to 9 give middle 6, so rows 2-5 are upper and 6-9 lower.
    const int middle = (top + bottom + 1) / 2;
    double upperSum = 0, lowerSum = 0;
    int upperCount = 0, lowerCount = 0;
    for (int y = top; y <= bottom; ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (row[x] >= 128)
                continue;
            if (y < middle) {
                upperSum += x;
                ++upperCount;
            } else {
                lowerSum += x;
                ++lowerCount;
            }
        }
    }
    if (upperCount == 0 || lowerCount == 0)
        return false;
    // Mean column of the upper ink minus that of the lower; positive leans right. On 20 ink rows
    // the limit is 0.9 px: a lean of 2 px is curly, 0.5 px upright.
    const double lean = upperSum / upperCount - lowerSum / lowerCount;
    return lean <= uprightLean * (bottom - top + 1);
}
