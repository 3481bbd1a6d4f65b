// Screens drawn the way other programs draw them, in several fonts, each
// holding text that a shape-guessing step once deleted or rewrote: the text
// must come back exactly as drawn.
#include "models/OCRResponse.h"
#include "services/VisionOCR.h"
#include "support/Await.h"

#include <QApplication>
#include <QBuffer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Blocks on the asynchronous read through await and keeps only the text of the response, so every
// expectation below compares the whole recognised string, line breaks included, with no trimming
// or normalising here.
std::string readText(const QImage &image)
{
    // One recogniser for the whole suite: its engine starts once.
    static VisionOCR recognizer;
    return await(recognizer.read(image, QStringLiteral("eng"))).text.toStdString();
}

// `lines` in `family` at `pixelSize`, ink on ground, with a margin of a line.
QImage drawn(const QString &lines, const QString &family, int pixelSize, QColor ink = Qt::black,
             QColor ground = Qt::white, int scale = 1)
{
    // The face is sized at pixelSize times scale, and the margin and row height come from its
    // metrics, so at scale 2 a 13 px request draws at 26 px and the whole image roughly doubles.
    QFont font(family);
    font.setPixelSize(pixelSize * scale);
    const QFontMetrics metrics(font);
    // Width is the widest row's advance and height is one metric line per row plus a line of
    // margin above and below, so two rows at line height h give an image 4h tall.
    const QStringList rows = lines.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &row : rows)
        width = std::max(width, metrics.horizontalAdvance(row));
    const int margin = metrics.height();
    QImage image(width + 2 * margin, int(rows.size()) * metrics.height() + 2 * margin, QImage::Format_RGB32);
    // A new QImage's pixels are undefined until filled, so the ground must be painted before any
    // text goes on it.
    image.fill(ground);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    for (int i = 0; i < rows.size(); ++i)
        painter.drawText(margin, margin + i * metrics.height() + metrics.ascent(), rows[i]);
    return image;
}

// Round-trips through an in-memory JPEG at the given quality, so the returned image carries the
// compression artefacts a saved screenshot would.
QImage asJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QImage::fromData(bytes, "JPEG");
}

// A widget as its program shows it, in `style` with `family` at 13 px.
QImage grabbed(QWidget &widget, const char *style, const QString &family = QStringLiteral("DejaVu Sans"))
{
    // The style is owned here and freed on return, which is why every widget is set back to the
    // application style before the function ends; otherwise they would keep pointing at a deleted
    // style.
    std::unique_ptr<QStyle> look(QStyleFactory::create(QLatin1String(style)));
    widget.setStyle(look.get());
    // A widget's style is not passed on to its children, so each child gets it explicitly.
    for (QWidget *child : widget.findChildren<QWidget *>())
        child->setStyle(look.get());
    QFont font(family);
    font.setPixelSize(13);
    widget.setFont(font);
    // Polishing applies the new style and font before grabbing, so the capture shows the widget as
    // styled rather than as first created.
    widget.ensurePolished();
    const QImage image = widget.grab().toImage();
    widget.setStyle(nullptr);
    for (QWidget *child : widget.findChildren<QWidget *>())
        child->setStyle(nullptr);
    return image;
}

// Code-like lines are drawn in the monospaced faces and prose in the proportional and serif ones.
const QStringList monoFonts = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                               QStringLiteral("Hack")};
const QStringList textFonts = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("Noto Sans"), QStringLiteral("Liberation Serif")};

} // namespace

TEST(RecognitionFaultsTest, CommentsAndCopyrightSignsStartingALineAreText)
{
    for (const QString &family : monoFonts) {
        for (int size : {13, 16}) {
            for (const QString &line :
                 {QStringLiteral("// keep the cache warm"), QStringLiteral("/* free the old buffer */")}) {
                EXPECT_EQ(readText(drawn(line, family, size)), line.toStdString()) << qPrintable(family) << " " << size;
            }
        }
    }
    for (const QString &family : textFonts) {
        for (int size : {12, 16}) {
            const QString line = QStringLiteral("© 2024 Acme Corporation");
            EXPECT_EQ(readText(drawn(line, family, size)), line.toStdString()) << qPrintable(family) << " " << size;
        }
    }
}

// The line starts with a diff-style plus and opens a comment after code, so both the leading sign
// and the trailing comment must survive.
TEST(RecognitionFaultsTest, ACommentOpenedInTheMiddleOfALineStays)
{
    for (const QString &family : monoFonts) {
        const QString line = QStringLiteral("+ int count = 0; /* reset below */");
        EXPECT_EQ(readText(drawn(line, family, 13)), line.toStdString()) << qPrintable(family);
    }
}

// Both the double and single curly quotes must stay curly rather than come back as straight
// quotes.
TEST(RecognitionFaultsTest, CurlyQuotesInASerifFaceStayCurly)
{
    const QString line = QStringLiteral("“Ready,” she said, ‘now’");
    for (int size : {14, 18})
        EXPECT_EQ(readText(drawn(line, QStringLiteral("Liberation Serif"), size)), line.toStdString()) << size;
}

TEST(RecognitionFaultsTest, SmallGreyFooterKeepsItsSymbols)
{
    const QString line = QStringLiteral("© 2024 Northwind Ltd · Privacy · Terms");
    for (const QString &family : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")})
        EXPECT_EQ(readText(drawn(line, family, 12, QColor(0x86, 0x86, 0x8b))), line.toStdString())
            << qPrintable(family);
}

// The expected text drops each line's leading indentation but keeps the tilde-and-caret marker
// line; scale 2 draws the same traceback at 26 px.
TEST(RecognitionFaultsTest, MarkerLinesUnderCodeAreRead)
{
    const QString traceback = QStringLiteral("    total = price * count\n            ~~~~~~^~~~~~");
    for (int scale : {1, 2})
        EXPECT_EQ(readText(drawn(traceback, QStringLiteral("DejaVu Sans Mono"), 13, Qt::black, Qt::white, scale)),
                  "total = price * count\n~~~~~~^~~~~~")
            << scale;
}

// A read-only field in two styles: the spaces inside the date must stay single, and the field's
// frame must not be read as characters.
TEST(RecognitionFaultsTest, ReadOnlyFieldsKeepTheirSpacesInsideTheirFrames)
{
    for (const char *style : {"Windows", "Fusion"}) {
        QLineEdit date(QStringLiteral("Tue Nov 7 14:32:10 2023"));
        date.setReadOnly(true);
        date.resize(220, 26);
        EXPECT_EQ(readText(grabbed(date, style)), "Tue Nov 7 14:32:10 2023") << style;
    }
}

// Expected text is the header followed by one line per row, cells joined by a single space; row 1
// is selected so its highlight is part of the image.
TEST(RecognitionFaultsTest, ItemViewsWithGridsAndSelectedRowsReadAsTheirCells)
{
    QTableWidget table(3, 2);
    table.setHorizontalHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Size")});
    const char *cells[3][2] = {{"notes.txt", "4 KB"}, {"atlas.tar", "18 MB"}, {"plan.odt", "92 KB"}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column)
            table.setItem(row, column, new QTableWidgetItem(QString::fromLatin1(cells[row][column])));
    }
    table.selectRow(1);
    table.resize(260, 130);
    const std::string expected = "Filename Size\nnotes.txt 4 KB\natlas.tar 18 MB\nplan.odt 92 KB";
    // Hiding the row numbers keeps them out of the image, so the expected text holds only cell
    // contents.
    table.verticalHeader()->setVisible(false);
    EXPECT_EQ(readText(grabbed(table, "Fusion")), expected);

    // The tree's current item is highlighted; the tildes, slashes and hyphens in the paths must
    // come through unchanged.
    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("Folder")});
    for (const char *name : {"~/Documents/letters", "~/Projects/atlas-cli", "~/Music"})
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(name)}));
    tree.setCurrentItem(tree.topLevelItem(1));
    tree.resize(260, 110);
    EXPECT_EQ(readText(grabbed(tree, "Fusion")), "Folder\n~/Documents/letters\n~/Projects/atlas-cli\n~/Music");
}

// With all its text selected and the field focused, the selection highlight must not split or
// alter the words.
TEST(RecognitionFaultsTest, SelectedFieldsReadTheirWordsWhole)
{
    QLineEdit name(QStringLiteral("Lindqvist E-20417"));
    name.resize(220, 26);
    name.selectAll();
    name.setFocus();
    EXPECT_EQ(readText(grabbed(name, "Fusion")), "Lindqvist E-20417");
}

// Two lines with digits, separators and punctuation are compressed at three qualities in two faces
// and must read like the uncompressed drawing.
TEST(RecognitionFaultsTest, JpegScreenshotsReadLikeTheirOriginals)
{
    const QString lines = QStringLiteral("Invoice 2024-117: total 1,348.50 EUR\nMeeting moved to 14:30 in room B-12.");
    for (int quality : {60, 70, 80}) {
        for (const QString &family : {QStringLiteral("Liberation Sans"), QStringLiteral("Noto Sans")})
            EXPECT_EQ(readText(asJpeg(drawn(lines, family, 13), quality)), lines.toStdString())
                << qPrintable(family) << quality;
    }
}
