#pragma once

#include <QImage>

#include <leptonica/allheaders.h>

// One bit a pixel, in Leptonica's layout, to and from an 8-bit grey picture:
// the page steps find their shapes with Leptonica and paint with Qt.
namespace BitPlane {

// A new plane of `grey`'s size, set where `isSet(level)` holds; the caller
// destroys it.
template <typename Predicate>
Pix *where(const QImage &grey, Predicate isSet)
{
    Pix *plane = pixCreate(grey.width(), grey.height(), 1);
    l_uint32 *data = pixGetData(plane);
    const int wordsPerLine = pixGetWpl(plane);
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        l_uint32 *line = data + y * wordsPerLine;
        for (int x = 0; x < grey.width(); ++x) {
            if (isSet(row[x]))
                SET_DATA_BIT(line, x);
        }
    }
    return plane;
}

// Gives `level` to each pixel of `grey` whose bit is set in `plane` (of
// `grey`'s size or larger).
inline void paint(QImage &grey, Pix *plane, uchar level)
{
    const l_uint32 *data = pixGetData(plane);
    const int wordsPerLine = pixGetWpl(plane);
    for (int y = 0; y < grey.height(); ++y) {
        uchar *row = grey.scanLine(y);
        const l_uint32 *line = data + y * wordsPerLine;
        for (int x = 0; x < grey.width(); ++x) {
            if (GET_DATA_BIT(line, x))
                row[x] = level;
        }
    }
}

} // namespace BitPlane
