#pragma once

#include <QImage>

#include <memory>

struct Pix;

// A screen crop as the recogniser's page steps see it: one grey plane (dark
// text on a light ground once the crop is normalised), its ground, the ink
// that stands out of that ground and the height of the page's letters. The
// ground is measured once; the ink and the letters are measured when first
// asked for and again after a step has painted over part of the page.
class ScreenPage {
public:
    // Pixels this far from the ground are ink, even faint grey text and the
    // light rules of a table's grid.
    static constexpr int inkContrast = 24;

    // `grey` in 8-bit grey (any other format is converted).
    explicit ScreenPage(const QImage &grey);
    ~ScreenPage();
    ScreenPage(ScreenPage &&) noexcept;
    ScreenPage &operator=(ScreenPage &&) noexcept;

    const QImage &grey() const { return grey_; }
    // The plane to paint on; the ink and letters are measured anew afterwards.
    QImage &greyToPaint();
    void replaceGrey(const QImage &grey);

    // The commonest grey (sampling every other row and column) and the share
    // of the page within inkContrast of it.
    int groundLevel() const { return groundLevel_; }
    double groundShare() const { return groundShare_; }

    // One bit a pixel, set where the page is ink; owned by the page.
    Pix *ink() const;

    // The median height of the shapes of ink at least three pixels tall:
    // about the height of the page's small letters; 0 on a page without ink.
    int letterHeight() const;

    // Paints the pixels set in `mask` (one bit a pixel, the page's size) with
    // the ground.
    void paintGround(Pix *mask);

private:
    void measureGround();

    QImage grey_;
    int groundLevel_ = 255;
    double groundShare_ = 1;
    mutable Pix *ink_ = nullptr;
    mutable int letterHeight_ = -1;
};
