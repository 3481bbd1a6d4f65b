/*
 * Holds a screen crop's grey plane with the measures the page steps use. The constructor makes the
 * plane 8-bit grey and measures its ground once. ink() and letterHeight() are cached in mutable
 * members, built on first call. greyToPaint drops both caches, so painting through it or
 * replaceGrey makes them measured anew while the ground stays as first measured. Moves hand over
 * the ink Pix and leave the source without it, so only one page frees it.
 */
#include "services/ScreenPage.h"

#include "services/BitPlane.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Shapes shorter than this are dots, commas and specks, not letters.
constexpr int shortestLetter = 3;

} // namespace

ScreenPage::ScreenPage(const QImage &grey)
    : grey_(grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8))
{
    measureGround();
}

ScreenPage::~ScreenPage()
{
    // Frees the cached ink, if it was ever built.
    pixDestroy(&ink_);
}

ScreenPage::ScreenPage(ScreenPage &&other) noexcept
    : grey_(std::move(other.grey_)), groundLevel_(other.groundLevel_), groundShare_(other.groundShare_),
      ink_(std::exchange(other.ink_, nullptr)), letterHeight_(other.letterHeight_)
{
}

ScreenPage &ScreenPage::operator=(ScreenPage &&other) noexcept
{
    // Without this check a self-move would free the ink and then take the freed pointer back.
    if (this != &other) {
        pixDestroy(&ink_);
        grey_ = std::move(other.grey_);
        groundLevel_ = other.groundLevel_;
        groundShare_ = other.groundShare_;
        ink_ = std::exchange(other.ink_, nullptr);
        letterHeight_ = other.letterHeight_;
    }
    return *this;
}

QImage &ScreenPage::greyToPaint()
{
    // Drops the ink and marks the letter height unmeasured (-1); the ground level and share are
    // kept.
    pixDestroy(&ink_);
    letterHeight_ = -1;
    return grey_;
}

void ScreenPage::replaceGrey(const QImage &grey)
{
    greyToPaint() = grey;
}

void ScreenPage::measureGround()
{
    std::array<int, 256> histogram{};
    // Every other row and column: about a quarter of the pixels.
    for (int y = 0; y < grey_.height(); y += 2) {
        const uchar *row = grey_.constScanLine(y);
        for (int x = 0; x < grey_.width(); x += 2)
            ++histogram[row[x]];
    }
    // The commonest level; on a tie the darker level wins, as max_element returns the first
    // maximum.
    groundLevel_ = int(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
    long near = 0, all = 0;
    for (int level = 0; level < 256; ++level) {
        all += histogram[size_t(level)];
        // With ground 250, levels 227 to 255 count as ground (|227-250| = 23 < 24); 226 is already
        // ink.
        if (std::abs(level - groundLevel_) < inkContrast)
            near += histogram[size_t(level)];
    }
    // An empty image counts as all ground.
    groundShare_ = all > 0 ? double(near) / double(all) : 1;
}

Pix *ScreenPage::ink() const
{
    if (!ink_)
        ink_ = BitPlane::where(
            grey_, [ground = groundLevel_](uchar level) { return std::abs(level - ground) >= inkContrast; });
    return ink_;
}

int ScreenPage::letterHeight() const
{
    if (letterHeight_ >= 0)
        return letterHeight_;
    // Shapes are 8-connected components of the ink, so diagonal neighbours join.
    BOXA *shapes = pixConnCompBB(ink(), 8);
    std::vector<int> heights;
    for (int i = 0; shapes && i < boxaGetCount(shapes); ++i) {
        l_int32 x = 0, y = 0, width = 0, height = 0;
        boxaGetBoxGeometry(shapes, i, &x, &y, &width, &height);
        if (height >= shortestLetter)
            heights.push_back(height);
    }
    boxaDestroy(&shapes);
    // Caching 0 keeps a page without ink from being measured again.
    letterHeight_ = 0;
    if (!heights.empty()) {
        // With an even count the upper middle value is taken: heights 5, 7, 9, 11 give 9.
        std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
        letterHeight_ = heights[heights.size() / 2];
    }
    return letterHeight_;
}

void ScreenPage::paintGround(Pix *mask)
{
    // The mask may be this page's own ink, which painting lets go of: hold a
    // reference of our own until the painting is done.
    Pix *held = pixClone(mask);
    BitPlane::paint(greyToPaint(), held, uchar(groundLevel_));
    pixDestroy(&held);
}
