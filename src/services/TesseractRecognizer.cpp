#include "services/TesseractRecognizer.h"

#include "models/TrovError.h"
#include "platform/LargeBlockRelease.h"
#include "services/BlockCursorEraser.h"
#include "services/ChromeEraser.h"
#include "services/ContrastNormalizer.h"
#include "services/InkShapes.h"
#include "services/MarkerRun.h"
#include "services/QuoteShape.h"
#include "services/RecognitionConfidence.h"
#include "services/ScreenPage.h"
#include "services/ScreenTextCleanup.h"
#include "services/TesseractLanguages.h"
#include "services/TextureEraser.h"
#include "services/ToggleMark.h"

#include <QPainter>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/pageiterator.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <array>
#include <optional>
#include <stop_token>
#include <vector>

namespace {

// Text lines shorter than this (small screen text, 9-16 px fonts) are scaled
// up to reach it. Measured with the OCR benchmark's generated set: without
// upscaling 9-12 px text loses about 1% of its characters; lines of 20 px
// read perfectly, and aiming higher only costs time.
constexpr int comfortableLineHeight = 20;
constexpr int largestUpscale = 4;
// Upscaling never makes a page larger than this: Tesseract needs several bytes
// per pixel, and a large page has enough pixels per line already.
constexpr double largestUpscaledPixelCount = 25'000'000;

// The margin kept around the page's ink: the ground Tesseract expects around
// text.
constexpr int inkMargin = 16;

// A crop of a window or two (up to this size, mostly one ground) reads best
// as one block of text. Anything else (a photo, a scan, a whole screen, a
// texture) goes through Tesseract's own page analysis, which sets aside
// pictures and textures that hold no text: forced into one block, a
// 12-megapixel texture took Tesseract two minutes to turn into lines of junk.
constexpr double largestSingleBlockPixelCount = 1'000'000;
constexpr double smallestGroundShare = 0.5;

// Below this mean grey level the picture is light text on a dark background.
constexpr int darkBackgroundLevel = 128;

struct RecognizedWord : ScreenWord {
    std::vector<QuoteShape::Mark> quotes;

    static RecognizedWord at(const tesseract::ResultIterator &iterator, bool quotesAsDrawn)
    {
        RecognizedWord word;
        const std::unique_ptr<char[]> text(iterator.GetUTF8Text(tesseract::RIL_WORD));
        word.text = text ? QString::fromUtf8(text.get()) : QString();
        if (quotesAsDrawn)
            word.quotes = QuoteShape::marksOf(iterator, word.text);
        int left = 0, top = 0, right = 0, bottom = 0;
        iterator.BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
        word.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        word.glyphs = glyphBoxes(iterator, word.text);
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (iterator.Baseline(tesseract::RIL_WORD, &x1, &y1, &x2, &y2)) {
            word.baseline = std::max(y1, y2);
            word.capitalHeight = word.baseline - word.topOfLetters();
        }
        word.confidence = iterator.Confidence(tesseract::RIL_WORD);
        return word;
    }

    // The box of each character, from the word's symbols.
    static std::vector<QRect> glyphBoxes(const tesseract::ResultIterator &word, const QString &text)
    {
        std::vector<QRect> boxes;
        tesseract::ResultIterator symbol(word);
        do {
            const std::unique_ptr<char[]> utf8(symbol.GetUTF8Text(tesseract::RIL_SYMBOL));
            int left = 0, top = 0, right = 0, bottom = 0;
            if (!utf8 || QString::fromUtf8(utf8.get()).size() != 1 ||
                !symbol.BoundingBox(tesseract::RIL_SYMBOL, &left, &top, &right, &bottom))
                return {};
            boxes.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        } while (!symbol.IsAtFinalElement(tesseract::RIL_WORD, tesseract::RIL_SYMBOL) &&
                 symbol.Next(tesseract::RIL_SYMBOL));
        if (qsizetype(boxes.size()) != text.size())
            return {};
        return boxes;
    }

    // The top of the word's glyphs other than bars, which may be a caret
    // taller than any letter; the box's top without glyphs.
    int topOfLetters() const
    {
        int top = box.top();
        bool found = false;
        for (size_t i = 0; i < glyphs.size(); ++i) {
            if (text[qsizetype(i)] == QLatin1Char('|'))
                continue;
            top = found ? std::min(top, glyphs[i].top()) : glyphs[i].top();
            found = true;
        }
        return top;
    }
};

QString plainLine(const std::vector<ScreenWord> &words)
{
    QStringList texts;
    for (const ScreenWord &word : words) {
        if (!word.text.isEmpty())
            texts.append(word.text);
    }
    return texts.join(QLatin1Char(' '));
}

void throwIfCancelled(const TextRecognitionRequest &request)
{
    if (request.isCancelled())
        throw TrovError::of(TrovError::taskCancelled);
}

void setImage(tesseract::TessBaseAPI &api, const QImage &page)
{
    const int bytesPerPixel = page.format() == QImage::Format_Grayscale8 ? 1 : 3;
    api.SetImage(page.constBits(), page.width(), page.height(), bytesPerPixel, static_cast<int>(page.bytesPerLine()));
    // Screen text has no meaningful resolution; saying so keeps Tesseract from
    // guessing (and from complaining on its debug channel).
    api.SetSourceResolution(70);
}

// The page without its empty margins: a crop of a sparse window is mostly
// ground, and Tesseract's thresholding and layout analysis take time with
// every pixel, upscaled or not. Nothing when the page holds no ink at all.
std::optional<QImage> croppedToInk(const QImage &grey, int ground)
{
    int left = grey.width(), right = -1, top = grey.height(), bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar *row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x) {
            if (std::abs(row[x] - ground) < ScreenPage::inkContrast)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return std::nullopt;
    const QRect ink =
        QRect(QPoint(left, top), QPoint(right, bottom)).adjusted(-inkMargin, -inkMargin, inkMargin, inkMargin);
    const QRect kept = ink.intersected(grey.rect());
    // (copy() of an empty rectangle would return the whole image.)
    return kept == grey.rect() || kept.isEmpty() ? grey : grey.copy(kept);
}

bool isWindowCrop(QSize size, double groundShare)
{
    return double(size.width()) * size.height() <= largestSingleBlockPixelCount && groundShare >= smallestGroundShare;
}

int median(std::vector<int> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The ink of `box` in Tesseract's binarised page, dark on white.
QImage inkIn(Pix *binary, const QRect &box)
{
    const QRect kept = box.intersected(QRect(0, 0, pixGetWidth(binary), pixGetHeight(binary)));
    QImage ink(kept.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < kept.height(); ++y) {
        uchar *row = ink.scanLine(y);
        for (int x = 0; x < kept.width(); ++x) {
            l_uint32 value = 0;
            pixGetPixel(binary, kept.left() + x, kept.top() + y, &value);
            row[x] = value ? 0 : 255;
        }
    }
    return ink;
}

// The page's sure words: the height of their capitals and the advance from
// one glyph to the next (a terminal's cell).
struct PageLetters {
    int capitalHeight = 0;
    int cellWidth = 0;

    static PageLetters of(const std::vector<std::vector<RecognizedWord>> &lines)
    {
        std::vector<int> capitals, advances;
        for (const auto &line : lines) {
            for (const RecognizedWord &word : line) {
                if (word.confidence < RecognitionConfidence::doubted ||
                    std::count_if(word.text.begin(), word.text.end(), [](QChar c) { return c.isLetterOrNumber(); }) < 2)
                    continue;
                capitals.push_back(word.capitalHeight);
                for (size_t i = 1; i < word.glyphs.size(); ++i)
                    advances.push_back(word.glyphs[i].left() - word.glyphs[i - 1].left());
            }
        }
        return {median(std::move(capitals)), median(std::move(advances))};
    }
};

// Words that may be a compiler's "~~~~ ^" marks are read from their ink,
// measured against the page's sure words.
void readMarkerRuns(Pix *binary, std::vector<std::vector<RecognizedWord>> &lines)
{
    const PageLetters letters = PageLetters::of(lines);
    const int capitalHeight = letters.capitalHeight, cellWidth = letters.cellWidth;
    for (auto &line : lines) {
        // Neighbouring candidates are read as one, with the ink between them:
        // Tesseract may leave a "^" between two runs of "~" out of both.
        for (size_t first = 0; first < line.size(); ++first) {
            if (!MarkerRun::couldBe(line[first], capitalHeight, cellWidth))
                continue;
            size_t end = first + 1;
            QRect box = line[first].box;
            for (; end < line.size() && MarkerRun::couldBe(line[end], capitalHeight, cellWidth); ++end)
                box |= line[end].box;
            const QString marks = MarkerRun::read(inkIn(binary, box), cellWidth, capitalHeight);
            if (!marks.isEmpty()) {
                line[first].text = marks;
                line[first].box = box;
                line[first].confidence = 100;
                line[first].glyphs.clear();
                for (size_t i = first + 1; i < end; ++i)
                    line[i].text.clear();
            }
            first = end - 1;
        }
    }
}

bool closesWord(const QString &text, qsizetype at)
{
    return std::none_of(text.begin() + at + 1, text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// The line's quotes as drawn. Tesseract's English model has seen mostly
// typeset text and reads straight quotes as curly ones, surely: an opening
// and a closing quote of one family are straight when drawn alike, as the
// two readings of one glyph, and stay curly when drawn as each other turned
// half round. A quote without a partner is straight when it stands upright
// and Tesseract doubted it.
void drawQuotes(std::vector<RecognizedWord> &line)
{
    struct Found {
        RecognizedWord *word;
        const QuoteShape::Mark *mark;
        QChar family() const { return QuoteShape::straightened(word->text[mark->at]); }
        bool opens() const { return mark->at == 0; }
        bool closes() const { return closesWord(word->text, mark->at); }
        void straighten() const { word->text[mark->at] = family(); }
    };
    std::vector<Found> found;
    for (RecognizedWord &word : line) {
        for (const QuoteShape::Mark &mark : word.quotes)
            found.push_back({&word, &mark});
    }
    std::vector<bool> paired(found.size());
    for (size_t open = 0; open < found.size(); ++open) {
        if (paired[open] || !found[open].opens())
            continue;
        for (size_t close = open + 1; close < found.size(); ++close) {
            if (paired[close] || found[close].family() != found[open].family() || !found[close].closes())
                continue;
            paired[open] = paired[close] = true;
            if (QuoteShape::drawnAlike(found[open].mark->glyph, found[close].mark->glyph)) {
                found[open].straighten();
                found[close].straighten();
            }
            break;
        }
    }
    for (size_t i = 0; i < found.size(); ++i) {
        const QuoteShape::Mark &mark = *found[i].mark;
        if (!paired[i] && QuoteShape::isCurly(found[i].word->text[mark.at]) &&
            mark.confidence < RecognitionConfidence::sureGlyph && QuoteShape::standsUpright(mark.glyph))
            found[i].straighten();
    }
}

// Marks Tesseract found no word in at all (a traceback's "~~~~^~~~~" under
// the code it means): the ink left outside every word, in bands no taller
// than the page's letters, each read as marks and set in as a line of its
// own where it lies on the page.
void readUnreadMarkerLines(Pix *binary, std::vector<std::vector<RecognizedWord>> &lines)
{
    const PageLetters letters = PageLetters::of(lines);
    if (letters.capitalHeight <= 0 || letters.cellWidth <= 0)
        return;
    std::unique_ptr<Pix, void (*)(Pix *)> left(pixCopy(nullptr, binary), [](Pix *pix) { pixDestroy(&pix); });
    // Doubted words are left in: Tesseract reads a "^" among marks as a
    // speck or a letter.
    for (const auto &line : lines) {
        for (const RecognizedWord &word : line) {
            const QRect box = word.box.adjusted(-1, -1, 1, 1);
            if (word.confidence >= RecognitionConfidence::doubted)
                pixRasterop(left.get(), box.x(), box.y(), box.width(), box.height(), PIX_CLR, nullptr, 0, 0);
        }
    }
    BOXA *shapes = pixConnCompBB(left.get(), 8);
    std::vector<QRect> bands;
    for (int i = 0; shapes && i < boxaGetCount(shapes); ++i) {
        l_int32 x = 0, y = 0, width = 0, height = 0;
        boxaGetBoxGeometry(shapes, i, &x, &y, &width, &height);
        const QRect shape(x, y, width, height);
        // A "^" rises above the "~" beside it, not always overlapping them.
        const int reach = letters.capitalHeight / 2;
        const auto band = std::find_if(bands.begin(), bands.end(), [&](const QRect &b) {
            return shape.top() <= b.bottom() + reach && b.top() <= shape.bottom() + reach;
        });
        if (band == bands.end())
            bands.push_back(shape);
        else
            *band |= shape;
    }
    boxaDestroy(&shapes);
    for (const QRect &band : bands) {
        if (band.height() > letters.capitalHeight || band.width() < 2 * letters.cellWidth)
            continue;
        const QString marks = MarkerRun::read(inkIn(binary, band), letters.cellWidth, letters.capitalHeight);
        if (marks.isEmpty())
            continue;
        for (auto &line : lines) {
            for (RecognizedWord &word : line) {
                if (band.contains(word.box))
                    word.text.clear();
            }
        }
        RecognizedWord word;
        word.text = marks;
        word.box = band;
        const auto after = std::find_if(lines.begin(), lines.end(), [&](const std::vector<RecognizedWord> &line) {
            return !line.empty() && line.front().box.top() > band.top();
        });
        lines.insert(after, std::vector<RecognizedWord>{word});
    }
}

// A doubted word read once more on its own, from the page at another scale:
// the second reading replaces the first only when Tesseract is sure of it
// (an icon read as a letter stays doubted, and is left out as a mark). A
// word split or misread in a selected field ("F1l1" for "F11") reads whole
// and surely when seen larger. Runs after the page's words are all taken
// from Tesseract, as it replaces the page Tesseract holds.
void rereadDoubtedWords(tesseract::TessBaseAPI &api, const QImage &page, int factor,
                        std::vector<std::vector<RecognizedWord>> &lines)
{
    const int otherFactor = factor >= largestUpscale ? factor - 1 : factor + 1;
    api.SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    for (auto &line : lines) {
        const int capitalHeight = ScreenTextCleanup::lineCapitalHeight({line.begin(), line.end()});
        for (RecognizedWord &word : line) {
            // A mark (an icon read as letters) is left out, not read again.
            if (word.confidence >= RecognitionConfidence::doubted || ScreenTextCleanup::isMark(word, capitalHeight) ||
                std::none_of(word.text.begin(), word.text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
                continue;
            const int margin = std::max(2, word.box.height() / 2);
            const QRect kept = word.box.adjusted(-margin, -margin, margin, margin).intersected(page.rect());
            if (kept.isEmpty())
                continue;
            const QSize size = kept.size() * otherFactor / factor;
            const QImage scaled = page.copy(kept).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            setImage(api, scaled);
            if (api.Recognize(nullptr) != 0)
                continue;
            const std::unique_ptr<char[]> text(api.GetUTF8Text());
            const QString again = text ? QString::fromUtf8(text.get()).simplified() : QString();
            const float confidence = float(api.MeanTextConf());
            if (!again.isEmpty() && !again.contains(QLatin1Char(' ')) &&
                confidence >= RecognitionConfidence::sureWord) {
                word.text = again;
                word.confidence = confidence;
                word.glyphs.clear();
            }
        }
    }
}

// Whether the line starts with a check box or radio button in front of its
// label: a first word of no letters shaped like one, whose ink is one.
bool startsWithToggle(Pix *binary, const std::vector<RecognizedWord> &words)
{
    if (words.size() < 2)
        return false;
    const RecognizedWord &first = words[0];
    if (first.text.isEmpty() || first.text.size() > 2 ||
        std::any_of(first.text.begin(), first.text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
        return false;
    return ToggleMark::isShaped(first.box, words[1].capitalHeight) && ToggleMark::isToggleInk(inkIn(binary, first.box));
}

// The steps by name, each of which can be left out (the benchmark measures
// what each one adds). The page steps paint over what holds no text, in this
// order: a texture first, as the cursor search goes through every patch of ink.
constexpr const char *contrastStep = "contrast";
constexpr const char *singleBlockStep = "single-block";
constexpr const char *upscaleStep = "upscale";
constexpr const char *markerStep = "markers";
constexpr const char *toggleStep = "toggles";
constexpr const char *cleanupStep = "cleanup";
constexpr const char *quoteStep = "quotes";
constexpr const char *rereadStep = "reread";

struct PageStep {
    const char *name;
    void (*apply)(ScreenPage &page, std::stop_token stop);
};

const std::array<PageStep, 3> &pageSteps()
{
    static const std::array<PageStep, 3> steps{{
        {"texture",
         [](ScreenPage &page, std::stop_token stop) {
             const int ground = page.groundLevel();
             TextureEraser::erase(page.greyToPaint(), ground, std::move(stop));
         }},
        {"cursor", [](ScreenPage &page, std::stop_token) { BlockCursorEraser::erase(page.greyToPaint()); }},
        {"chrome", [](ScreenPage &page, std::stop_token) { ChromeEraser::erase(page); }},
    }};
    return steps;
}

} // namespace

TesseractRecognizer::TesseractRecognizer(QStringList stepsOff) : stepsOff_(std::move(stepsOff))
{
}
TesseractRecognizer::~TesseractRecognizer() = default;

OCRResponse TesseractRecognizer::recognize(const QImage &image, TextRecognitionRequest &request)
{
    initialise(request.language());
    if (image.isNull())
        return OCRResponse{};

    // Tesseract checks for a cancellation only while it recognises words, not
    // in its page analysis; the page steps before it are checked here, between
    // them, and textures, which make that analysis take seconds, are erased.
    ScreenPage page = greyPage(flattenedOntoWhite(image));
    const int groundLevel = page.groundLevel();
    const double groundShare = page.groundShare();
    for (const PageStep &step : pageSteps()) {
        throwIfCancelled(request);
        if (isOn(step.name))
            step.apply(page, request.stopToken());
    }
    throwIfCancelled(request);
    std::optional<QImage> inked = croppedToInk(page.grey(), groundLevel);
    if (!inked)
        return OCRResponse{};
    QImage grey = std::move(*inked);
    throwIfCancelled(request);
    const bool singleBlock = isOn(singleBlockStep) && isWindowCrop(grey.size(), groundShare);
    api_->SetPageSegMode(singleBlock ? tesseract::PSM_SINGLE_BLOCK : tesseract::PSM_AUTO);
    setImage(*api_, grey);
    const int factor = isOn(upscaleStep) ? upscaleFactor(grey.size()) : 1;
    if (request.isCancelled()) {
        releasePageMemory();
        throw TrovError::of(TrovError::taskCancelled);
    }
    if (factor > 1) {
        grey = grey.scaled(grey.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        setImage(*api_, grey);
    }

    // Asked after every word Tesseract recognises.
    std::stop_token stopToken = request.stopToken();
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &TesseractRecognizer::shouldCancel;
    monitor.cancel_this = &stopToken;
    const int status = api_->Recognize(&monitor);
    if (request.isCancelled()) {
        releasePageMemory();
        throw TrovError::of(TrovError::taskCancelled);
    }
    if (status != 0) {
        releasePageMemory();
        throw TrovError::platformFailure(QStringLiteral("Tesseract could not recognise the image."));
    }
    OCRResponse response{recognizedLines(grey, factor, singleBlock), false};
    releasePageMemory();
    return response;
}

QStringList TesseractRecognizer::stepNames()
{
    QStringList names;
    for (const PageStep &step : pageSteps())
        names.append(QLatin1String(step.name));
    names.prepend(QLatin1String(contrastStep));
    for (const char *name : {singleBlockStep, upscaleStep, markerStep, rereadStep, toggleStep, cleanupStep, quoteStep})
        names.append(QLatin1String(name));
    return names;
}

bool TesseractRecognizer::isOn(const char *step) const
{
    return !stepsOff_.contains(QLatin1String(step));
}

ScreenPage TesseractRecognizer::greyPage(const QImage &page) const
{
    if (isOn(contrastStep)) {
        if (std::optional<QImage> normalized = ContrastNormalizer::normalized(page))
            return ScreenPage(*normalized);
    }
    if (!hasDarkBackground(page))
        return ScreenPage(page);
    // Tesseract reads dark text on light ground; dark-mode crops otherwise go
    // through its slower per-line inversion retries (about a third slower in
    // the benchmark).
    QImage inverted = page;
    inverted.invertPixels();
    return ScreenPage(inverted);
}

QImage TesseractRecognizer::flattenedOntoWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB888);
    QImage flattened(image.size(), QImage::Format_RGB888);
    flattened.fill(Qt::white);
    QPainter painter(&flattened);
    painter.drawImage(0, 0, image);
    painter.end();
    return flattened;
}

bool TesseractRecognizer::hasDarkBackground(const QImage &page)
{
    // Text covers a small share of a crop, so the mean is the background's.
    constexpr int side = 32;
    const QImage sample = page.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_Grayscale8);
    long total = 0;
    for (int y = 0; y < side; ++y) {
        const uchar *row = sample.constScanLine(y);
        for (int x = 0; x < side; ++x)
            total += row[x];
    }
    return total < long(darkBackgroundLevel) * side * side;
}

void TesseractRecognizer::initialise(const QString &requestedLanguage)
{
    // The same request as last time needs no new look at the installed data.
    if (api_ && requestedLanguage == requestedLanguage_)
        return;
    const QString languages = TesseractLanguages::resolve(requestedLanguage);
    if (api_ && languages == loadedLanguages_) {
        requestedLanguage_ = requestedLanguage;
        return;
    }
    api_ = std::make_unique<tesseract::TessBaseAPI>();
    loadedLanguages_.clear();
    requestedLanguage_.clear();
    TesseractLanguages::silenceDiagnostics();
    // Leptonica reports a symbol's box it cannot clip (Tesseract asks for
    // such boxes at a page's edges) on standard error; the engine handles it.
    setMsgSeverity(L_SEVERITY_NONE);
    if (api_->Init(nullptr, languages.toUtf8().constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        api_.reset();
        throw TrovError::platformFailure(
            QStringLiteral("Tesseract could not load its data for the language “%1”.").arg(languages));
    }
    loadedLanguages_ = languages;
    requestedLanguage_ = requestedLanguage;
}

int TesseractRecognizer::upscaleFactor(QSize pageSize)
{
    // The layout analysis is cheap next to recognition and tells how tall the
    // text lines are before the expensive pass.
    std::unique_ptr<tesseract::PageIterator> lines(api_->AnalyseLayout());
    if (!lines)
        return 1;
    std::vector<int> heights;
    do {
        int left = 0, top = 0, right = 0, bottom = 0;
        if (lines->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
            heights.push_back(bottom - top);
    } while (lines->Next(tesseract::RIL_TEXTLINE));
    if (heights.empty())
        return 1;
    std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
    const int medianHeight = std::max(1, heights[heights.size() / 2]);
    int factor = std::clamp((comfortableLineHeight + medianHeight - 1) / medianHeight, 1, largestUpscale);
    const double pixels = double(pageSize.width()) * pageSize.height();
    while (factor > 1 && pixels * factor * factor > largestUpscaledPixelCount)
        --factor;
    return factor;
}

QString TesseractRecognizer::recognizedLines(const QImage &page, int factor, bool windowCrop)
{
    std::unique_ptr<tesseract::ResultIterator> iterator(api_->GetIterator());
    if (!iterator || iterator->Empty(tesseract::RIL_WORD))
        return QString();
    std::vector<std::vector<RecognizedWord>> lines;
    do {
        if (lines.empty() || iterator->IsAtBeginningOf(tesseract::RIL_TEXTLINE))
            lines.emplace_back();
        lines.back().push_back(RecognizedWord::at(*iterator, isOn(quoteStep)));
    } while (iterator->Next(tesseract::RIL_WORD));
    // Tesseract's binarised page: what the line steps read ink from.
    std::unique_ptr<Pix, void (*)(Pix *)> binary(api_->GetThresholdedImage(), [](Pix *pix) { pixDestroy(&pix); });
    if (!binary)
        return QString();
    if (isOn(markerStep)) {
        readMarkerRuns(binary.get(), lines);
        // Marks under code are a terminal's or an editor's: a photo's or a
        // scan's leftover ink is no such line, and costs a large page time.
        if (windowCrop)
            readUnreadMarkerLines(binary.get(), lines);
    }
    for (auto &line : lines) {
        drawQuotes(line);
        for (RecognizedWord &word : line) {
            if (word.text.size() <= 3)
                word.inkColumns = InkShapes::columns(inkIn(binary.get(), word.box));
        }
    }
    // Only a window's doubted words: a photo's junk words are many.
    if (isOn(rereadStep) && windowCrop)
        rereadDoubtedWords(*api_, page, factor, lines);
    QStringList texts;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<RecognizedWord> &words = lines[i];
        // The mark of a checkbox or radio button the line starts with is no text.
        const bool toggle = isOn(toggleStep) && startsWithToggle(binary.get(), words);
        const std::vector<ScreenWord> kept(words.begin() + (toggle ? 1 : 0), words.end());
        const QString line = isOn(cleanupStep) ? ScreenTextCleanup::line(kept, i == 0) : plainLine(kept);
        if (!line.isEmpty())
            texts.append(line);
    }
    return texts.join(QLatin1Char('\n'));
}

void TesseractRecognizer::releasePageMemory()
{
    api_->Clear();
    // The page's copies (several megabytes each for a large crop) were freed
    // into the malloc arena of whichever pool thread ran this; a resident tray
    // program should not keep that peak. Returning it costs well under a
    // millisecond and lowered the benchmark's peak RSS by about 5 MB.
    LargeBlockRelease::giveBackFreePages();
}

bool TesseractRecognizer::shouldCancel(void *stopToken, int)
{
    return static_cast<const std::stop_token *>(stopToken)->stop_requested();
}
