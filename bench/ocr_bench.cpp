// Recognition benchmark: image file -> ImageLoader -> VisionOCR -> normalised
// text, one JSON object per file and a summary, optionally side by side with
// the `tesseract` command-line program on the same files in the same run.
//
//   ravelond-ocr-bench [--language CODE] [--compare-cli] [--each-step-off] [--set
//   text|interface|real|tuning|held-out|large] [--keep FOLDER] [FILE...]
//
// Without files it renders two sets of images of known content and adds each
// file's character accuracy, with the means per category: text (DejaVu, 9-48
// px, light and dark backgrounds, scale 1 and 2) and interface crops (buttons,
// dialogs, checkboxes, tabs, badges, tooltips, menus, terminals; 9-16 px,
// light and dark, some as JPEG or at scale 2, one 1000 x 300 pane). The real
// set is what other programs drew (bench/real_screens: a headless browser, GTK
// dialogs, Qt widgets, xterm; some as JPEG or at scale 2), read from the
// source tree with the text each crop shows.
//
// The real-screen set comes in two parts split by font and program (see
// realScreenSamples): what the steps were tuned on, and what only judges
// them. Its targets, printed against the figures of the run:
//   held-out mean >= 0.99 and no held-out crop below 0.95; the JPEG group
//   >= 0.98; the tuning, text and interface means no lower than before
//   (0.9846, 1.0000 and 0.9972 on the tree the split was made on); the
//   median time per crop no longer than the tesseract command's.
// --each-step-off reads both parts again with each step left out in turn.
//
// The large set (only when asked for) holds two 12-megapixel pictures: noise,
// a texture without any text, and a photo-like landscape with a small sign.
// After them it measures a cancellation of each: a read of the picture is
// cancelled halfway through, and reads of a small text image are tried until
// one is accepted.

#include "models/TextProcessing.h"
#include "models/TrovError.h"
#include "services/ImageLoader.h"
#include "services/OpenMPThreadLimit.h"
#include "services/TesseractLanguages.h"
#include "services/TesseractRecognizer.h"
#include "services/VisionOCR.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <stop_token>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <sys/resource.h>
#include <vector>

namespace {

// The recogniser every measurement reads with, made on first use.
VisionOCR &recognizer()
{
    // A function-local static, built on the first call and then shared by every measurement and by
    // the cancellation test. Its worker pool and any state it keeps therefore carry over from one
    // file to the next. It is destroyed only at program exit, after main has returned.
    static VisionOCR vision;
    return vision;
}

// Filled only by parseArguments, so these defaults are what a run without flags gets. The language
// is "auto", which main resolves and which each read is handed. The command line is not compared,
// and set is empty, which main reads as the text, interface and both real-screen parts but not the
// large set.
struct Options {
    QString language = QStringLiteral("auto");
    bool compareCli = false;
    bool eachStepOff = false; // the real-screen crops again with each step left out
    QString set;              // "text", "interface", "real" or empty for all
    QString keepFolder;       // where the generated images stay, for a look at them
    // Words that do not begin with "--". When there are any, main generates no set and reads only
    // these files. They have no expected text, so they get times but no accuracy.
    QStringList files;
};

// One image to read and how to score it. expected is nullopt for files named on the command line,
// an empty string for the noise picture, and otherwise the text drawn or stored beside the crop. A
// pixelSize of 0 keeps a sample out of the 9 to 12 px group. size is only used to pick out the
// 1000 x 300 group.
struct Sample {
    QString file;
    std::optional<QString> expected; // only for the generated sets
    int pixelSize = 0;
    QString category;
    bool scoreWords = false; // compare the words only, not the line breaks
    QSize size;
};

// What measure keeps of one read. The optional fields stay empty when tesseract was not run or
// there was no expected text, and Figures::add skips them, so means and medians cover only the
// files that have them.
struct Measurement {
    QString category;
    bool jpeg = false;
    QSize size;
    double decodeMs = 0;
    double recognizeMs = 0;
    double recognizeCpuMs = 0;
    std::optional<double> cliMs;
    std::optional<double> cliCpuMs;
    std::optional<double> accuracy;
    std::optional<double> cliAccuracy;
    int pixelSize = 0;
};

// Writes one JSON object on one line, keys in the order they are added.
class JsonLine {
public:
    // Strings go through quoted, so they are escaped as JSON requires. Numbers are written
    // unquoted with a fixed number of decimals: one by default, four for accuracies, zero for
    // counts.
    JsonLine &add(const char *key, const QString &value) { return addRaw(key, quoted(value)); }
    JsonLine &add(const char *key, double value, int decimals = 1)
    {
        return addRaw(key, QString::number(value, 'f', decimals));
    }
    // A string literal passed as the value would pick this overload, because pointer to bool is a
    // standard conversion and beats the user-defined one to QString. String values must therefore
    // be passed as QString.
    JsonLine &add(const char *key, bool value) { return addRaw(key, value ? "true" : "false"); }
    // The fields are joined by commas inside braces and ended by a newline, so the output holds
    // one JSON object per line.
    void print() const { std::printf("{%s}\n", qPrintable(fields_.join(QLatin1Char(',')))); }

private:
    // The key is quoted here, but the value is inserted exactly as the caller formatted it. Keys
    // are not checked for repeats: adding a key twice writes it twice.
    JsonLine &addRaw(const char *key, const QString &value)
    {
        fields_.append(quoted(QLatin1String(key)) + QLatin1Char(':') + value);
        return *this;
    }
    // Lets QJsonDocument do the escaping. The text a"b becomes the compact array ["a\"b"], and
    // cutting one character from each end leaves "a\"b", a quoted and escaped string.
    static QString quoted(const QString &text)
    {
        const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(array.mid(1, array.size() - 2));
    }
    QStringList fields_;
};

// Walks the words from index 1, past the program name. It returns nullopt, which main turns into
// the usage line and exit code 2, for an unknown "--" flag, for a flag whose value is missing
// because it is the last word, or for a --set name outside the six listed. A repeated flag
// overwrites its earlier value.
std::optional<Options> parseArguments(const QStringList &arguments)
{
    Options options;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--compare-cli")) {
            options.compareCli = true;
        } else if (argument == QLatin1String("--each-step-off")) {
            options.eachStepOff = true;
        } else if (argument == QLatin1String("--language")) {
            // The pre-increment consumes the value word, and the loop's own increment then moves
            // past it. If the flag is the last word there is nothing to consume, and parsing
            // fails.
            if (++i >= arguments.size())
                return std::nullopt;
            options.language = arguments[i];
        } else if (argument == QLatin1String("--keep")) {
            if (++i >= arguments.size())
                return std::nullopt;
            options.keepFolder = arguments[i];
        } else if (argument == QLatin1String("--set")) {
            if (++i >= arguments.size())
                return std::nullopt;
            options.set = arguments[i];
            if (!QStringList{"text", "interface", "real", "tuning", "held-out", "large"}.contains(options.set))
                return std::nullopt;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return std::nullopt;
        } else {
            options.files.append(argument);
        }
    }
    return options;
}

// Generated set -----------------------------------------------------------

const QStringList sampleLines = {
    QStringLiteral("The quick brown fox jumps over the lazy dog."),
    QStringLiteral("Invoice 2024-117: total 1,348.50 EUR due May 3."),
    QStringLiteral("Pack my box with five dozen liquor jugs!"),
    QStringLiteral("Error 404 at line 88 (see config.yaml)"),
    QStringLiteral("Sphinx of black quartz, judge my vow."),
    QStringLiteral("Meeting moved to 14:30 in room B-12."),
};

// Draws each line in DejaVu Sans at pixelSize on a canvas sized from the font metrics, with a
// margin of one pixelSize on every side. The painter is scaled, so scale 2 keeps the same layout
// at twice the width and height with finer glyphs, as a HiDPI screen would show it.
QImage renderText(const QString &text, int pixelSize, bool dark, int scale)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const int margin = pixelSize;
    // The logical size is the widest line plus a margin on each side, by the line count times
    // lineSpacing plus a margin above and below. For example, 300 px of text, two lines with a
    // lineSpacing of 14 and a pixelSize of 12 give 324 x 52, and at scale 2 an image of 648 x 104.
    const QSize logical(width + 2 * margin, int(lines.size()) * metrics.lineSpacing() + 2 * margin);

    QImage image(logical * scale, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x1e, 0x1e) : QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(dark ? QColor(0xe6, 0xe6, 0xe6) : QColor(0x1d, 0x1d, 0x1f));
    // drawText with a point places the baseline. The first line therefore sits at margin plus
    // ascent, and each following line one lineSpacing lower.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(margin, margin + metrics.ascent() + i * metrics.lineSpacing(), lines[i]);
    return image;
}

// Ten pixel sizes, light and dark, at scale 1 and 2, give 40 PNG files. Their expected texts are
// exact, and scoreWords is false, so line breaks count against the accuracy here.
std::vector<Sample> generateSamples(const QString &folder)
{
    std::vector<Sample> samples;
    int index = 0;
    for (int pixelSize : {9, 10, 11, 12, 14, 16, 20, 24, 32, 48}) {
        for (bool dark : {false, true}) {
            for (int scale : {1, 2}) {
                // Consecutive lines modulo six, with the index running across all combinations, so
                // the pairs rotate. Sample 5, for instance, pairs the last line with the first.
                const QString text = sampleLines[index % sampleLines.size()] + QLatin1Char('\n') +
                                     sampleLines[(index + 1) % sampleLines.size()];
                // The pixel size is zero-padded to two digits, for example text-09px-light-x1.png,
                // so the file names sort by size.
                const QString file = QStringLiteral("%1/text-%2px-%3-x%4.png")
                                         .arg(folder)
                                         .arg(pixelSize, 2, 10, QLatin1Char('0'))
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(scale);
                renderText(text, pixelSize, dark, scale).save(file);
                // Text samples carry an empty size, so they never fall into the 1000 x 300 group.
                samples.push_back(Sample{file, text, pixelSize, QStringLiteral("text"), false, QSize()});
                ++index;
            }
        }
    }
    return samples;
}

// Interface crops ---------------------------------------------------------------
//
// Screen crops of the kind users capture: buttons, dialogs, checkbox and radio
// rows, tabs, badges, tooltips, menus and terminals, light and dark, some
// saved as JPEG or drawn at twice the size. Their text is scored word by word
// (line breaks count as spaces): which row of buttons comes first on a line
// is layout, not recognition.

enum class Widget { label, button, outlined, checkbox, radio, badge };

// One widget in a row. ink is the text colour, and fill is the background of buttons and badges.
// The helper functions below build items in field order, so the scene tables stay short.
struct Item {
    Widget widget = Widget::label;
    QString text;
    QColor ink;
    QColor fill;
    bool on = false; // a ticked checkbox, a selected radio button
    bool bold = false;
};

// A separator row has no items. drawRow paints it as a one-pixel grey line, and layout adds no
// expected line for it.
struct Row {
    QList<Item> items;
    std::optional<QColor> highlight; // a selected menu item or list row
    bool separator = false;
    bool tight = false; // items follow each other without a gap (terminal colours)
};

// A block with a panel is padded by one em and drawn on a rounded rectangle; an invalid border
// colour means no outline. Blocks stack downwards with one em between them.
struct Block {
    std::optional<QColor> panel; // a dialog, menu, tooltip or tab strip
    QColor border;
    QList<Row> rows;
};

// The scene tables leave a scene's trailing fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

struct Scene {
    // name becomes the file name and category groups the figures. pixelSize is the em from which
    // every length in SceneRenderer is derived. The image grows to canvas if that is larger, with
    // the content staying in the top-left corner.
    QString name;
    QString category;
    int pixelSize = 13;
    QColor page;
    QList<Block> blocks;
    int scale = 1;
    bool jpeg = false;
    bool monospace = false;
    QSize canvas; // at least this large (logical pixels)
};

// Shared by the scene tables and by the drawing code. Separators are drawn in grey, ticked toggles
// are filled with accent, and badges always have white text.
const QColor accent(0x00, 0x7a, 0xff), darkAccent(0x0a, 0x84, 0xff), red(0xff, 0x3b, 0x30), darkRed(0xff, 0x45, 0x3a),
    green(0x34, 0xc7, 0x59), white(0xff, 0xff, 0xff), ink(0x1d, 0x1d, 0x1f), lightInk(0xf2, 0xf2, 0xf7),
    lightPage(0xf5, 0xf5, 0xf7), darkPage(0x1e, 0x1e, 0x1e), grey(0x8e, 0x8e, 0x93);

// Fields in Item's order: widget, text, ink, fill, on, bold. Labels leave fill invalid, since
// drawItem paints no background for them.
Item label(const QString &text, QColor colour, bool bold = false)
{
    return Item{Widget::label, text, colour, QColor(), false, bold};
}

Item button(const QString &text, QColor colour, QColor fill)
{
    return Item{Widget::button, text, colour, fill, false, false};
}

Item outlined(const QString &text, QColor colour, QColor fill)
{
    return Item{Widget::outlined, text, colour, fill, false, false};
}

Item checkbox(const QString &text, QColor colour, bool on)
{
    return Item{Widget::checkbox, text, colour, QColor(), on, false};
}

Item radio(const QString &text, QColor colour, bool on)
{
    return Item{Widget::radio, text, colour, QColor(), on, false};
}

// Badges always carry bold white text, which fontFor also shrinks to four fifths of the em.
Item badge(const QString &text, QColor fill)
{
    return Item{Widget::badge, text, white, fill, false, true};
}

Row row(QList<Item> items)
{
    return Row{std::move(items), std::nullopt, false, false};
}

Row highlighted(Item item, QColor bar)
{
    return Row{{std::move(item)}, bar, false, false};
}

Row separator()
{
    return Row{{}, std::nullopt, true, false};
}

// Tight rows put no gap between items and join their texts without spaces. The terminal prompt
// user@host, :, ~/src and "$ git status" therefore reads as user@host:~/src$ git status.
Row tight(QList<Item> items)
{
    return Row{std::move(items), std::nullopt, false, true};
}

Block plain(QList<Row> rows)
{
    return Block{std::nullopt, QColor(), std::move(rows)};
}

// With the default border, which is an invalid colour, layout draws the panel without an outline.
Block panel(QColor fill, QList<Row> rows, QColor border = QColor())
{
    return Block{fill, border, std::move(rows)};
}

// Builds 22 hand-drawn scenes, then appends three JPEG copies, two double-size copies and one
// large settings pane, 28 in all.
QList<Scene> interfaceScenes()
{
    const QColor dimmed(0xc7, 0xc7, 0xcc), control(0xe5, 0xe5, 0xea), darkControl(0x48, 0x48, 0x4a),
        hairline(0xc7, 0xc7, 0xcc), darkPanel(0x2c, 0x2c, 0x2e), purple(0xaf, 0x52, 0xde), orange(0xff, 0x95, 0x00),
        toolbar(0x33, 0x33, 0x36), prompt(0x4e, 0xc9, 0x4e), path(0x5c, 0x9c, 0xff), removed(0xe0, 0x6c, 0x75);
    // Each scene lists its fields positionally in Scene's order: name, category, pixelSize, page
    // and blocks, then scale, jpeg, monospace and canvas only where a scene needs them. The
    // terminal scenes pass 1 and false in order to reach monospace.
    QList<Scene> scenes = {
        {"buttons-colour",
         "buttons",
         13,
         white,
         {plain({row({button("Save changes", white, accent), button("Discard", white, red),
                      button("Export", white, green)})})}},
        {"buttons-outlined",
         "buttons",
         12,
         white,
         {plain({row({outlined("Open", ink, white), outlined("Share", ink, white), outlined("Print", ink, white)}),
                 row({button("Upgrade now", white, purple), button("Learn more", white, orange)})})}},
        {"buttons-dark",
         "buttons",
         14,
         darkPage,
         {plain(
             {row({button("Continue", white, darkAccent), button("Not now", lightInk, QColor(0x3a, 0x3a, 0x3c))})})}},
        {"buttons-inline",
         "buttons",
         11,
         lightPage,
         {plain({row({label("Your trial ends in 3 days.", ink), button("Buy", white, accent)})})}},
        {"buttons-toolbar",
         "buttons",
         16,
         darkPage,
         {plain({row({button("Undo", control, toolbar), button("Redo", control, toolbar),
                      button("Format", control, toolbar), button("Publish", white, darkAccent)})})}},
        {"dialog-light",
         "dialogs",
         13,
         dimmed,
         {panel(white, {row({label("Delete 3 files?", ink, true)}), row({label("This action cannot be undone.", ink)}),
                        row({button("Cancel", ink, control), button("Delete", white, red)})})}},
        {"dialog-dark",
         "dialogs",
         14,
         QColor(0x10, 0x10, 0x10),
         {panel(darkPanel, {row({label("Quit without saving?", lightInk, true)}),
                            row({label("Your changes will be lost.", lightInk)}),
                            row({button("Cancel", lightInk, darkControl), button("Delete", white, darkRed)})})}},
        {"dialog-outlined",
         "dialogs",
         12,
         lightPage,
         {panel(white,
                {row({label("Replace the existing file?", ink)}),
                 row({outlined("Keep both", ink, white), button("Replace", white, accent)})},
                hairline)}},
        {"checkboxes-light",
         "checkboxes",
         13,
         white,
         {plain({row({checkbox("Remember me", ink, false)}), row({checkbox("Send crash reports", ink, true)}),
                 row({checkbox("Open at login", ink, true)})})}},
        {"checkboxes-dark",
         "checkboxes",
         12,
         darkPage,
         {plain({row({radio("Daily", lightInk, true), radio("Weekly", lightInk, false),
                      radio("Monthly", lightInk, false)}),
                 row({checkbox("Show in menu bar", lightInk, true)})})}},
        {"radios-small",
         "checkboxes",
         11,
         lightPage,
         {plain({row({radio("Small", ink, false)}), row({radio("Medium", ink, true)}),
                 row({radio("Large", ink, false)})})}},
        {"tabs-light",
         "tabs",
         13,
         lightPage,
         {plain({row({button("General", white, accent), button("Accounts", ink, lightPage),
                      button("Privacy", ink, lightPage), button("Advanced", ink, lightPage)}),
                 row({label("Choose how the app behaves.", ink)})})}},
        {"tabs-segmented-dark",
         "tabs",
         12,
         darkPage,
         {panel(QColor(0x3a, 0x3a, 0x3c), {row({button("Day", lightInk, QColor(0x3a, 0x3a, 0x3c)),
                                                button("Week", white, QColor(0x63, 0x63, 0x66)),
                                                button("Month", lightInk, QColor(0x3a, 0x3a, 0x3c)),
                                                button("Year", lightInk, QColor(0x3a, 0x3a, 0x3c))})})}},
        {"badges-light",
         "badges",
         13,
         white,
         {plain({row({label("Inbox", ink), badge("12", red)}), row({label("Updates", ink), badge("3", accent)}),
                 row({label("Beta", ink), badge("NEW", green)})})}},
        {"badges-dark",
         "badges",
         12,
         darkPage,
         {plain({row({label("Downloads", lightInk), badge("99+", darkRed)}),
                 row({label("Messages", lightInk), badge("7", darkAccent)})})}},
        {"tooltip-dark-on-light",
         "tooltips",
         11,
         white,
         {plain({row({label("Format", ink)})}),
          panel(QColor(0x33, 0x33, 0x33), {row({label("Copy the selected text", white)})})}},
        {"tooltip-light-on-dark",
         "tooltips",
         10,
         darkPage,
         {panel(QColor(0xf2, 0xf2, 0xf2), {row({label("Opens in a new window", ink)})}, grey)}},
        {"menu-dark",
         "menus",
         13,
         lightPage,
         {plain({row({label("Document.txt", ink)})}),
          panel(QColor(0x32, 0x32, 0x34), {row({label("New Window", lightInk)}), row({label("Open Recent", lightInk)}),
                                           highlighted(label("Save As", white), darkAccent), separator(),
                                           row({label("Close Window", lightInk)})})}},
        {"menu-light",
         "menus",
         12,
         QColor(0xec, 0xec, 0xec),
         {panel(white,
                {row({label("Cut", ink)}), row({label("Copy", ink)}), highlighted(label("Paste", white), accent),
                 row({label("Select All", ink)})},
                hairline)}},
        {"menu-dark-small",
         "menus",
         10,
         darkPage,
         {panel(darkPanel, {row({label("Rename", lightInk)}), row({label("Duplicate", lightInk)}),
                            highlighted(label("Move to Trash", white), darkAccent)})}},
        {"terminal-dark",
         "terminal",
         13,
         QColor(0x0c, 0x0c, 0x0c),
         {plain({tight({label("user@host", prompt), label(":", lightInk), label("~/src", path),
                        label("$ git status", lightInk)}),
                 row({label("On branch main", lightInk)}), row({label("modified: src/app.cpp", removed)}),
                 row({label("2 files changed, 14 insertions(+)", lightInk)})})},
         1,
         false,
         true},
        {"terminal-light",
         "terminal",
         11,
         white,
         {plain({tight({label("dev@box", QColor(0x1a, 0x7f, 0x37)), label(":~$ make test", ink)}),
                 row({label("ctest: 128 tests passed", ink)})})},
         1,
         false,
         true},
    };
    // The same crops as a JPEG screenshot and at twice the size (a HiDPI screen).
    for (const char *name : {"buttons-colour", "dialog-dark", "checkboxes-light"}) {
        // The copy changes only its name, its category and the JPEG flag, so it differs from its
        // original by compression alone. The found iterator is dereferenced as it is, so every
        // name in these lists must match a scene above.
        Scene copy = *std::find_if(scenes.begin(), scenes.end(), [&](const Scene &s) { return s.name == name; });
        copy.name += QStringLiteral("-jpeg");
        // These copies score under the category "jpeg" in the per-category lines. printSummary
        // counts them both in the interface group and in the JPEG group.
        copy.category = QStringLiteral("jpeg");
        copy.jpeg = true;
        scenes.append(copy);
    }
    for (const char *name : {"dialog-light", "menu-dark"}) {
        Scene copy = *std::find_if(scenes.begin(), scenes.end(), [&](const Scene &s) { return s.name == name; });
        copy.name += QStringLiteral("-x2");
        // Scale 2 doubles every pixel dimension in render, while layout, which works in logical
        // pixels, stays unchanged.
        copy.category = QStringLiteral("2x");
        copy.scale = 2;
        scenes.append(copy);
    }
    // A settings pane of the size the time target is about.
    scenes.append({"settings-1000x300",
                   "large",
                   13,
                   lightPage,
                   {plain({row({button("General", white, accent), button("Appearance", ink, lightPage),
                                button("Shortcuts", ink, lightPage), button("Advanced", ink, lightPage)})}),
                    panel(white,
                          {row({label("Recognition language", ink), outlined("Automatic", ink, white)}),
                           row({checkbox("Keep line breaks", ink, true)}),
                           row({checkbox("Play a sound after copying", ink, false)}),
                           row({button("Restore defaults", ink, control), button("Done", white, accent)})},
                          hairline)},
                   1,
                   false,
                   false,
                   QSize(1000, 300)});
    return scenes;
}

// Draws one scene; returns the text it shows, rows split by "\n".
class SceneRenderer {
public:
    // Keeps a reference to the scene, which must therefore outlive the renderer. em_ is the
    // scene's pixelSize, and every gap, padding and box side is derived from it.
    explicit SceneRenderer(const Scene &scene)
        : scene_(scene), font_(scene.monospace ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans")),
          em_(scene.pixelSize)
    {
        font_.setPixelSize(em_);
    }

    // Runs layout twice. The first pass, without a painter, measures the content and collects the
    // text; the second draws into an image of that size, grown to the canvas and multiplied by the
    // scale. Both passes share every size calculation, so the drawing fits the image measured for
    // it.
    QImage render(QString *text) const
    {
        const QSize content = layout(nullptr, text);
        const QSize logical = content.expandedTo(scene_.canvas);
        // The image is sized in device pixels; the painter's scale maps the logical coordinates
        // that layout uses onto it.
        QImage image(logical * scene_.scale, QImage::Format_RGB32);
        image.fill(scene_.page);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(scene_.scale, scene_.scale);
        layout(&painter, nullptr);
        return image;
    }

private:
    // One pass measures (painter null) or draws; returns the content size.
    QSize layout(QPainter *painter, QString *text) const
    {
        QStringList lines;
        const int margin = em_;
        int y = margin, width = 0;
        for (const Block &block : scene_.blocks) {
            // Panel blocks get one em of padding inside their rectangle; plain blocks get none, so
            // their rows start at the margin.
            const int padding = block.panel ? em_ : 0;
            const int blockWidth = blockContentWidth(block) + 2 * padding;
            // Sums each row's height plus a half-em gap and then removes the last gap, so an empty
            // block is only its padding. At em 13 the gap is 6, and two 16 px rows in a panel give
            // 16 + 6 + 16 + 26 = 64.
            int blockHeight = 2 * padding;
            for (const Row &row : block.rows)
                blockHeight += rowHeight(row) + rowGap();
            blockHeight -= block.rows.isEmpty() ? 0 : rowGap();
            if (painter && block.panel) {
                painter->setPen(block.border.isValid() ? QPen(block.border) : QPen(Qt::NoPen));
                painter->setBrush(*block.panel);
                painter->drawRoundedRect(QRectF(margin, y, blockWidth, blockHeight), em_ * 0.5, em_ * 0.5);
            }
            int rowTop = y + padding;
            for (const Row &row : block.rows) {
                // Each row spans the block's full content width, so highlights and separators
                // stretch across it, while drawRow places the items from the left.
                const QRect bounds(margin + padding, rowTop, blockWidth - 2 * padding, rowHeight(row));
                if (painter)
                    drawRow(*painter, row, bounds);
                // Separators are skipped here, so the expected text has one line per visible row,
                // in drawing order.
                if (!row.separator)
                    lines.append(rowText(row));
                rowTop += bounds.height() + rowGap();
            }
            width = std::max(width, blockWidth);
            // The next block starts one em below this one. The em added after the last block is
            // taken back in the returned height.
            y += blockHeight + em_;
        }
        if (text)
            *text = lines.join(QLatin1Char('\n'));
        // The width is the widest block plus both margins. The height is y minus that last em,
        // plus the bottom margin.
        return QSize(width + 2 * margin, y - em_ + margin);
    }

    int rowGap() const { return em_ / 2; }
    int itemGap(const Row &row) const { return row.tight ? 0 : em_; }
    int lineHeight() const { return QFontMetrics(font_).height(); }
    // The padding above and below a button's text and around a highlighted row: two fifths of an
    // em, and at least 3 px. At em 10 it is 4; at em 7 the formula gives 2, which becomes 3.
    int controlPadding() const { return std::max(3, em_ * 2 / 5); }
    int boxSide() const { return em_; }

    // Badges shrink to four fifths of the em, but to no less than 8 px. At em 12 that gives 9 px,
    // and at em 10 it gives 8.
    QFont fontFor(const Item &item) const
    {
        QFont font = font_;
        font.setBold(item.bold);
        if (item.widget == Widget::badge)
            font.setPixelSize(std::max(8, em_ * 4 / 5));
        return font;
    }

    int textWidth(const Item &item) const { return QFontMetrics(fontFor(item)).horizontalAdvance(item.text); }

    // Must agree with drawItem. A button is its text plus one em on each side. A toggle is a
    // one-em box, half an em of gap, then the text. A badge is at least as wide as a line is tall,
    // so a one-digit count still gets a round pill.
    int itemWidth(const Item &item) const
    {
        switch (item.widget) {
        case Widget::label:
            return textWidth(item);
        case Widget::button:
        case Widget::outlined:
            return textWidth(item) + 2 * em_;
        case Widget::checkbox:
        case Widget::radio:
            return boxSide() + em_ / 2 + textWidth(item);
        case Widget::badge:
            return std::max(textWidth(item) + em_, lineHeight());
        }
        return 0;
    }

    // Buttons and outlined buttons are taller by the control padding above and below. Badges and
    // toggles keep the plain line height, and drawItem fits the badge pill within it.
    int itemHeight(const Item &item) const
    {
        const bool control = item.widget == Widget::button || item.widget == Widget::outlined;
        return control ? lineHeight() + 2 * controlPadding() : lineHeight();
    }

    // A separator is one pixel tall. Other rows are as tall as their tallest item, and a
    // highlighted row adds padding above and below so the bar stands out around its label.
    int rowHeight(const Row &row) const
    {
        if (row.separator)
            return 1;
        int height = lineHeight();
        for (const Item &item : row.items)
            height = std::max(height, itemHeight(item));
        return row.highlight ? height + 2 * controlPadding() : height;
    }

    // Adds each item with a gap after it, then removes the trailing gap. A highlighted row adds an
    // em on each side, the left one matching the em by which drawRow moves its first item. An
    // empty row is zero wide and does not widen its block.
    int rowWidth(const Row &row) const
    {
        int width = 0;
        for (const Item &item : row.items)
            width += itemWidth(item) + itemGap(row);
        return row.items.isEmpty() ? 0 : width - itemGap(row) + (row.highlight ? 2 * em_ : 0);
    }

    int blockContentWidth(const Block &block) const
    {
        int width = 0;
        for (const Row &row : block.rows)
            width = std::max(width, rowWidth(row));
        return width;
    }

    // Items are joined with a space except in tight rows; layout then joins the rows with newlines
    // to form the expected text.
    static QString rowText(const Row &row)
    {
        QStringList words;
        for (const Item &item : row.items)
            words.append(item.text);
        return words.join(row.tight ? QString() : QStringLiteral(" "));
    }

    void drawRow(QPainter &painter, const Row &row, const QRect &bounds) const
    {
        if (row.separator) {
            painter.fillRect(bounds, grey);
            return;
        }
        int x = bounds.left();
        if (row.highlight) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(*row.highlight);
            painter.drawRoundedRect(bounds, em_ * 0.3, em_ * 0.3);
            x += em_;
        }
        for (const Item &item : row.items) {
            const int height = itemHeight(item);
            // Each item is centred vertically in the row, so a label beside a taller button lines
            // up with the button's text. x advances by the same width and gap that rowWidth added
            // up.
            drawItem(painter, item, QRect(x, bounds.center().y() - height / 2, itemWidth(item), height));
            x += itemWidth(item) + itemGap(row);
        }
    }

    void drawText(QPainter &painter, const Item &item, const QRect &area, Qt::Alignment alignment) const
    {
        painter.setFont(fontFor(item));
        painter.setPen(item.ink);
        // Centres the text vertically within the item's rectangle. Labels are one line tall, so
        // centring does not move them; buttons get their padding above and below.
        painter.drawText(area, int(alignment | Qt::AlignVCenter), item.text);
    }

    void drawItem(QPainter &painter, const Item &item, const QRect &area) const
    {
        const double radius = em_ * 0.35;
        switch (item.widget) {
        case Widget::label:
            drawText(painter, item, area, Qt::AlignLeft);
            return;
        case Widget::button:
        case Widget::outlined:
            // Outlined buttons get a light grey hairline, while filled buttons are drawn without a
            // pen.
            painter.setPen(item.widget == Widget::outlined ? QPen(QColor(0xc7, 0xc7, 0xcc)) : QPen(Qt::NoPen));
            painter.setBrush(item.fill);
            // Inset by half a pixel, so that at scale 1 a one-pixel outline lands on whole pixels
            // instead of blurring across two.
            painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
            drawText(painter, item, area, Qt::AlignHCenter);
            return;
        case Widget::badge: {
            // The pill is the badge font's height plus 4 px, but never taller than the item's
            // rectangle, and it is centred within it. A corner radius of half its height rounds
            // both ends completely.
            const int height = std::min(area.height(), QFontMetrics(fontFor(item)).height() + 4);
            const QRect pill(area.left(), area.center().y() - height / 2, area.width(), height);
            painter.setPen(Qt::NoPen);
            painter.setBrush(item.fill);
            painter.drawRoundedRect(pill, height / 2.0, height / 2.0);
            drawText(painter, item, pill, Qt::AlignHCenter);
            return;
        }
        case Widget::checkbox:
        case Widget::radio:
            // The box is one em square and centred on the row. The text starts half an em to its
            // right, the same offset that itemWidth counts.
            drawToggle(painter, item, QRect(area.left(), area.center().y() - boxSide() / 2, boxSide(), boxSide()));
            drawText(painter, item, area.adjusted(boxSide() + em_ / 2, 0, 0, 0), Qt::AlignLeft);
            return;
        }
    }

    void drawToggle(QPainter &painter, const Item &item, const QRect &box) const
    {
        const bool radio = item.widget == Widget::radio;
        // The unticked frame colour follows the page, not the panel: a page lightness below 128
        // counts as dark and gets the darker grey.
        const QColor frame = scene_.page.lightness() < 128 ? QColor(0x63, 0x63, 0x66) : QColor(0xae, 0xae, 0xb2);
        painter.setPen(item.on ? QPen(Qt::NoPen) : QPen(frame, 1));
        // A ticked toggle is filled with accent and drawn without an outline; an unticked one is
        // transparent with a one-pixel frame.
        painter.setBrush(item.on ? accent : QColor(Qt::transparent));
        const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        if (radio)
            painter.drawEllipse(shape);
        else
            painter.drawRoundedRect(shape, box.width() * 0.2, box.width() * 0.2);
        if (!item.on)
            return;
        painter.setBrush(white);
        if (radio) {
            // A selected radio button gets a white dot whose radius is 0.18 of the box width,
            // about a third of the box across.
            painter.drawEllipse(QRectF(box).center(), box.width() * 0.18, box.width() * 0.18);
            return;
        }
        QPainterPath tick;
        // The tick's points are fractions of the box. It is stroked in white with round caps and a
        // width of at least 1.5 px; at em 13 the pen is 1.56 px.
        tick.moveTo(box.left() + box.width() * 0.25, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.70);
        tick.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.32);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(white, std::max(1.5, box.width() * 0.12), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(tick);
    }

    const Scene &scene_;
    QFont font_;
    int em_;
};

// Saves each scene as PNG, or as JPEG at quality 75 when the scene asks for it. The text that
// layout collects becomes the expected text, scored word by word. size is that of the saved image,
// so a double-size copy reports twice its logical size.
std::vector<Sample> generateInterfaceSamples(const QString &folder)
{
    std::vector<Sample> samples;
    for (const Scene &scene : interfaceScenes()) {
        QString text;
        const QImage image = SceneRenderer(scene).render(&text);
        const QString file = QStringLiteral("%1/ui-%2.%3")
                                 .arg(folder, scene.name, scene.jpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
        image.save(file, nullptr, scene.jpeg ? 75 : -1);
        samples.push_back(Sample{file, text, scene.pixelSize, scene.category, true, image.size()});
    }
    return samples;
}

// Large pictures ------------------------------------------------------------

constexpr QSize largeSize(4000, 3000);

// Every pixel a random colour: all texture, no text.
QImage noisePicture(quint32 seed)
{
    // Each pixel takes a fresh linear congruential step, with bits 8 to 31 of the state as RGB and
    // alpha forced to opaque. The same seed gives the same picture on every run, so timings can be
    // compared across runs.
    QImage image(largeSize, QImage::Format_RGB32);
    quint32 state = seed;
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // The arithmetic wraps modulo 2^32 as unsigned. The lowest bits of such a generator
            // repeat with short periods, which is why the colour drops them.
            state = state * 1664525u + 1013904223u;
            row[x] = 0xFF000000u | (state >> 8);
        }
    }
    return image;
}

// A landscape with grain, trees and a sign holding two short lines.
QImage photoWithSign(const QString &text)
{
    // Sky gradient, a hill line, 40 trees placed by a seeded generator, and a bordered sign with
    // the two lines in bold 90 px type. Grain is then added to every pixel. The painter is ended
    // before the grain loop, which writes the scan lines directly.
    QImage image(largeSize, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, largeSize.height() * 0.6);
    sky.setColorAt(0, QColor(0x4a, 0x7d, 0xc4));
    sky.setColorAt(1, QColor(0xcf, 0xe3, 0xf2));
    painter.fillRect(image.rect(), sky);
    QPainterPath hills(QPointF(0, largeSize.height()));
    for (int x = 0; x <= largeSize.width(); x += 20)
        hills.lineTo(x, largeSize.height() * 0.55 + 120 * std::sin(x / 500.0) + 60 * std::sin(x / 137.0));
    hills.lineTo(largeSize.width(), largeSize.height());
    QLinearGradient grass(0, largeSize.height() * 0.5, 0, largeSize.height());
    grass.setColorAt(0, QColor(0x5d, 0x8a, 0x3a));
    grass.setColorAt(1, QColor(0x2f, 0x4f, 0x1d));
    painter.fillPath(hills, grass);
    quint32 state = 11;
    // The same generator as the noise, seeded with 11 and shared by the trees and the grain, so
    // the picture is identical on every run. It returns a value from 0 to range - 1.
    const auto next = [&state](int range) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(range));
    };
    for (int tree = 0; tree < 40; ++tree) {
        const int x = next(largeSize.width()), y = int(largeSize.height() * 0.55) + next(900);
        painter.setBrush(QColor(0x1f + next(30), 0x3d + next(40), 0x17));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(x, y), 60 + next(90), 120 + next(160));
    }
    const QRect sign(1300, 1900, 1500, 330);
    painter.setBrush(QColor(0xf2, 0xec, 0xd8));
    painter.setPen(QPen(QColor(0x5a, 0x45, 0x2a), 12));
    painter.drawRoundedRect(sign, 24, 24);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(90);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x2a, 0x22, 0x18));
    painter.drawText(sign, Qt::AlignCenter, text);
    painter.end();
    // Sensor grain over everything.
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // next(25) - 12 ranges from -12 to +12. The same amount goes onto all three channels,
            // and each result is clamped to 0 to 255.
            const int grain = next(25) - 12;
            const QRgb pixel = row[x];
            row[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                          std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

// The noise picture gets an empty expected text, so measure reports whether nothing was read, and
// any text it does read scores 0. The photo is saved as JPEG at quality 90 and scored word by word
// against the two sign lines. A pixelSize of 0 keeps both out of the small-text group.
std::vector<Sample> generateLargeSamples(const QString &folder)
{
    const QString noiseFile = folder + QStringLiteral("/large-noise.png");
    noisePicture(5).save(noiseFile);
    const QString signText = QStringLiteral("HARBOUR ROAD 12\nOpen daily from 9 to 5");
    const QString photoFile = folder + QStringLiteral("/large-photo.jpg");
    photoWithSign(signText).save(photoFile, nullptr, 90);
    return {Sample{noiseFile, QString(), 0, QStringLiteral("large"), true, largeSize},
            Sample{photoFile, signText, 0, QStringLiteral("large"), true, largeSize}};
}

// Real screens ------------------------------------------------------------------
//
// Crops of what real programs drew, each beside NAME.txt with the text it
// shows; the category is the name's first part ("browser-nav" is "browser").
// Scored word by word like the interface crops.

// The real-screen corpus is split in two before anything was measured on it:
// the tuning part (crops/: DejaVu and Noto Sans, Liberation Sans and Hack; a
// browser, GTK 3 dialogs, Qt 6 in Fusion, xterm) is what steps and thresholds
// may be fitted to, the held-out part (held-out/: serif faces, Cantarell,
// Roboto, Open Sans, Inter, Liberation Mono and Fira Code; Qt 6 in the
// Windows style and dark, GTK 4, rxvt-unicode, man) only judges them.
struct CorpusPart {
    const char *name;     // in the figures' keys
    const char *set;      // as --set names it
    const char *folder;   // in bench/real_screens
    const char *category; // its crops' categories begin with it
};
// printSummary and printEachStepOff tell the parts apart by these category prefixes. "real-" and
// "held-out-" differ in their first letter, so each category belongs to exactly one part.
constexpr CorpusPart tuningPart{"tuning", "tuning", "crops", "real-"};
constexpr CorpusPart heldOutPart{"held_out", "held-out", "held-out", "held-out-"};

// The crops of one part, or nothing when its folder is missing, holds no crop
// or a crop without its text: a set that silently shrank would print figures
// of another set.
std::optional<std::vector<Sample>> realScreenSamples(const CorpusPart &part)
{
    // RAVELOND_SOURCE_DIR is pasted in as a string literal at build time, so the crops are read
    // from the source tree the program was built from, wherever the binary runs.
    const QDir folder(QStringLiteral(RAVELOND_SOURCE_DIR "/bench/real_screens/") + QLatin1String(part.folder));
    // Only PNG and JPEG files, sorted by name, so the crops are read and printed in the same order
    // on every run.
    const QStringList files =
        folder.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        std::fprintf(stderr,
                     "ravelond-ocr-bench: the real-screen set's folder %s is missing or holds no crop; "
                     "bench/real_screens/generate.sh remakes it\n",
                     qPrintable(folder.path()));
        return std::nullopt;
    }
    std::vector<Sample> samples;
    for (const QString &name : files) {
        // completeBaseName drops only the last suffix, so browser-nav.png looks for
        // browser-nav.txt.
        QFile truth(folder.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".txt")));
        if (!truth.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ravelond-ocr-bench: the crop %s has no text beside it (%s)\n",
                         qPrintable(folder.filePath(name)), qPrintable(truth.fileName()));
            return std::nullopt;
        }
        // Normalised with the same call and flag as the text read in measure, so both sides of the
        // comparison have passed through the same normalisation.
        const QString expected = TextProcessing::normalize(QString::fromUtf8(truth.readAll()), true);
        // section with 0, 0 is the part of the name before its first hyphen; browser-nav.png in
        // the tuning part gets the category real-browser.
        const QString category = QLatin1String(part.category) + name.section(QLatin1Char('-'), 0, 0);
        samples.push_back(
            Sample{folder.filePath(name), expected, 0, category, true, QImageReader(folder.filePath(name)).size()});
    }
    return samples;
}

// Figures ---------------------------------------------------------------------

double characterAccuracy(const QString &expected, const QString &actual)
{
    // Levenshtein distance over UTF-16 units: one unit a character for every
    // text in the sets (typographic quotes and the like are in the BMP).
    std::vector<int> previous(actual.size() + 1), current(actual.size() + 1);
    // Keeps two rows of the edit-distance table. previous starts as 0, 1, 2, ..., the cost of
    // building each prefix of actual from nothing. The rows swap after each pass, so once the loop
    // ends previous holds the final row.
    std::iota(previous.begin(), previous.end(), 0);
    for (qsizetype i = 1; i <= expected.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= actual.size(); ++j) {
            // Keep or replace the diagonal character; the next line takes the cheapest of
            // deletion, insertion or that substitution.
            const int substitution = previous[j - 1] + (expected[i - 1] == actual[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    // One minus the distance over the expected length, floored at 0. Expected "kitten" against
    // actual "sitting" is a distance of 3, so 1 - 3/6 = 0.5. An empty expected text divides by 1:
    // the result is 1.0 when nothing was read and 0 once anything was.
    return std::max(0.0, 1.0 - double(previous[actual.size()]) / double(std::max<qsizetype>(1, expected.size())));
}

// Nearest-rank percentile on a sorted copy, since values is taken by value. The rank is
// ceil(fraction * n), clamped to 1 to n. With 20 values the median is the 10th and p95 the 19th;
// with 5 values the median is the 3rd. An empty list gives 0.
double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = size_t(std::ceil(fraction * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// An empty list gives 0. The accuracy writers check for emptiness first, so this 0 is not printed
// as a mean.
double mean(const std::vector<double> &values)
{
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

// ru_maxrss is the peak over the whole process, generation and decoding included. On Linux it is
// in kilobytes, so dividing by 1024 gives megabytes.
double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Processor time, which a loaded machine disturbs less than the wall clock:
// of this process (its only busy thread is the recogniser's meanwhile), or of
// the children it has waited for.
double processorMs(int who)
{
    // Adds user and system time and converts the timevals to milliseconds. The values are running
    // totals, so callers take the difference between a reading before and one after.
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval &time) { return double(time.tv_sec) * 1e3 + double(time.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

struct CliRun {
    QString text;
    double ms = 0;
    double cpuMs = 0;
};

// The command-line program, on the same file and languages, reading the page
// as one block of text as a user would ask it to for a screen crop.
CliRun runCli(const QString &file, const QString &languages)
{
    // Times the whole child process, start-up and model loading included, both by the wall clock
    // and by the growth of children's processor time. getrusage counts a child only once it has
    // been waited for, hence the reading after waitForFinished.
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = processorMs(RUSAGE_CHILDREN);
    QProcess process;
    // "stdout" as the output base makes tesseract print the text. --oem 1 selects its LSTM engine,
    // and --psm 6 treats the page as one uniform block.
    process.start(QStringLiteral("tesseract"),
                  {file, QStringLiteral("stdout"), QStringLiteral("-l"), languages, QStringLiteral("--oem"),
                   QStringLiteral("1"), QStringLiteral("--psm"), QStringLiteral("6")});
    // -1 waits without a time limit. The event loop is blocked meanwhile, so nothing else runs
    // while tesseract does.
    process.waitForFinished(-1);
    const double ms = elapsedMs(timer);
    const double cpuMs = processorMs(RUSAGE_CHILDREN) - cpuBefore;
    // A crash or a non-zero exit gives a placeholder text instead of an error. The file still
    // counts, and its command-line accuracy comes out low instead of being left out.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {QStringLiteral("<tesseract failed: %1>").arg(process.errorString()), ms, cpuMs};
    return {TextProcessing::normalize(QString::fromUtf8(process.readAllStandardOutput()), true), ms, cpuMs};
}

// Word-scored samples have both sides normalised again with false before comparing. The generated
// text set compares the texts as they are, so line breaks count.
QString scored(const Sample &sample, const QString &text)
{
    return sample.scoreWords ? TextProcessing::normalize(text, false) : text;
}

// Loads, reads and scores one sample, printing one JSON line in every case. Decoding and
// recognition are timed separately, and recognition is also timed in this process's processor
// time. A TrovError from either ends the sample with an error line and nullopt, which runBenchmark
// counts as a failure.
QCoro::Task<std::optional<Measurement>> measure(const Sample &sample, const Options &options, const QString &languages)
{
    JsonLine line;
    line.add("file", sample.file);
    Measurement measurement;
    measurement.category = sample.category;
    // JPEG is recognised by the ".jpg" extension alone, which matches the names this program
    // writes and the corpus's *.jpg filter.
    measurement.jpeg = sample.file.endsWith(QLatin1String(".jpg"));
    measurement.size = sample.size;
    measurement.pixelSize = sample.pixelSize;
    QString text;
    try {
        QElapsedTimer timer;
        timer.start();
        const QImage image = co_await ImageLoader::load(sample.file);
        measurement.decodeMs = elapsedMs(timer);
        timer.restart();
        const double cpuBefore = processorMs(RUSAGE_SELF);
        const OCRResponse response = co_await recognizer().read(image, options.language);
        measurement.recognizeMs = elapsedMs(timer);
        measurement.recognizeCpuMs = processorMs(RUSAGE_SELF) - cpuBefore;
        text = TextProcessing::normalize(response.text, true);
    } catch (const TrovError &error) {
        line.add("error", error.errorDescription()).print();
        co_return std::nullopt;
    }
    line.add("text", text)
        .add("decode_ms", measurement.decodeMs)
        .add("recognize_ms", measurement.recognizeMs)
        .add("recognize_cpu_ms", measurement.recognizeCpuMs);
    // An empty expected text, as the noise picture has, adds no_text, which tells whether the
    // recogniser returned nothing at all.
    if (sample.expected && sample.expected->isEmpty())
        line.add("no_text", text.isEmpty());
    if (sample.expected) {
        // Both sides pass through scored, so interface and real crops are compared word by word
        // while the text set compares exactly.
        measurement.accuracy = characterAccuracy(scored(sample, *sample.expected), scored(sample, text));
        line.add("expected", *sample.expected).add("accuracy", *measurement.accuracy, 4);
    }
    if (options.compareCli) {
        const CliRun cli = runCli(sample.file, languages);
        measurement.cliMs = cli.ms;
        measurement.cliCpuMs = cli.cpuMs;
        line.add("cli_text", cli.text).add("cli_ms", cli.ms).add("cli_cpu_ms", cli.cpuMs);
        if (sample.expected) {
            measurement.cliAccuracy = characterAccuracy(scored(sample, *sample.expected), scored(sample, cli.text));
            line.add("cli_accuracy", *measurement.cliAccuracy, 4);
        }
    }
    line.print();
    co_return measurement;
}

// The figures of a group of measurements, ours and the command line's.
struct Figures {
    // Raw values of one group, kept so that percentiles and means can be taken at print time. cli,
    // cliCpu and the accuracies are filled only by measurements that have them, so they can be
    // shorter than recognize, or empty.
    std::vector<double> decode, recognize, recognizeCpu, cli, cliCpu, accuracy, cliAccuracy;

    void add(const Measurement &m)
    {
        decode.push_back(m.decodeMs);
        recognize.push_back(m.recognizeMs);
        recognizeCpu.push_back(m.recognizeCpuMs);
        if (m.cliMs)
            cli.push_back(*m.cliMs);
        if (m.cliCpuMs)
            cliCpu.push_back(*m.cliCpuMs);
        if (m.accuracy)
            accuracy.push_back(*m.accuracy);
        if (m.cliAccuracy)
            cliAccuracy.push_back(*m.cliAccuracy);
    }

    // Writes medians only, each key carrying the suffix, for example recognize_ms_median, or
    // recognize_ms_1000x300 for the pane. The command line's keys appear only when it ran.
    void addTimes(JsonLine &line, const QString &suffix = QStringLiteral("_median")) const
    {
        // The QByteArray built here lives until the end of the whole chained statement, and addRaw
        // copies the key into a QString before returning.
        const auto key = [&](const char *name) { return (QLatin1String(name) + suffix).toLatin1(); };
        line.add(key("recognize_ms").constData(), percentile(recognize, 0.5))
            .add(key("recognize_cpu_ms").constData(), percentile(recognizeCpu, 0.5));
        if (!cli.empty()) {
            line.add(key("cli_ms").constData(), percentile(cli, 0.5))
                .add(key("cli_cpu_ms").constData(), percentile(cliCpu, 0.5));
        }
    }

    // Writes nothing for a group without expected texts, so a line carries only the means it can
    // actually compute.
    void addAccuracy(JsonLine &line, const char *ours, const char *theirs) const
    {
        if (!accuracy.empty())
            line.add(ours, mean(accuracy), 4);
        if (!cliAccuracy.empty())
            line.add(theirs, mean(cliAccuracy), 4);
    }
};

// Lists categories in first-seen order, which follows the sample order: text, then the interface
// categories, then the real parts. Files from the command line have an empty category and get no
// line. Files are counted by recognize, which every measurement adds to.
void printCategories(const std::vector<Measurement> &measurements)
{
    QStringList categories;
    for (const Measurement &m : measurements) {
        if (!m.category.isEmpty() && !categories.contains(m.category))
            categories.append(m.category);
    }
    for (const QString &category : categories) {
        Figures figures;
        for (const Measurement &m : measurements) {
            if (m.category == category)
                figures.add(m);
        }
        JsonLine line;
        line.add("category", category).add("files", double(figures.recognize.size()), 0);
        figures.addAccuracy(line, "accuracy_mean", "cli_accuracy_mean");
        figures.addTimes(line);
        line.print();
    }
}

// Whether each target holds, beside the figure it is about.
void printTargets(const Figures &text, const Figures &interface, const Figures &tuning, const Figures &heldOut,
                  const Figures &jpeg, const Figures &all)
{
    // Holds a reference to one of the Figures passed in. The braced list below is an
    // initializer_list whose elements live through the whole loop.
    struct Target {
        const char *name;
        const Figures &figures;
        double least;
    };
    JsonLine line;
    line.add("targets", true);
    for (const Target &target :
         {Target{"held_out_mean_at_least_0_99", heldOut, 0.99}, Target{"jpeg_mean_at_least_0_98", jpeg, 0.98},
          Target{"tuning_mean_at_least_0_9846", tuning, 0.9846}, Target{"text_mean_at_least_1_0", text, 1.0},
          Target{"interface_mean_at_least_0_9972", interface, 0.9972}}) {
        // A target is written only when its group has accuracies; a run with --set text writes
        // only the text target.
        if (!target.figures.accuracy.empty())
            line.add(target.name, mean(target.figures.accuracy) >= target.least - 5e-5);
    }
    if (!heldOut.accuracy.empty())
        line.add("no_held_out_crop_below_0_95",
                 *std::min_element(heldOut.accuracy.begin(), heldOut.accuracy.end()) >= 0.95);
    // Only present with --compare-cli. It compares wall-clock medians over every file read, not
    // processor time.
    if (!all.cli.empty())
        line.add("median_time_at_most_tesseract_command", percentile(all.recognize, 0.5) <= percentile(all.cli, 0.5));
    line.print();
}

// Every measurement goes into all, possibly into the 9 to 12 px and JPEG groups, and into one of
// text, tuning, held-out or interface by category. Any other non-empty category, the large set's
// included, counts as interface. Files from the command line go into all only.
void printSummary(const std::vector<Measurement> &measurements, int failures)
{
    printCategories(measurements);
    Figures all, small, text, interface, real, heldOut, jpeg, pane;
    for (const Measurement &m : measurements) {
        all.add(m);
        // The 9 to 12 px group gets generated text at 9, 10, 11 and 12 px and interface scenes
        // with an em in that range. Real crops have a pixelSize of 0 and never qualify.
        if (m.pixelSize > 0 && m.pixelSize <= 12)
            small.add(m);
        // Needs a category, so JPEG files named on the command line stay out of this group.
        if (m.jpeg && !m.category.isEmpty())
            jpeg.add(m);
        if (m.category == QLatin1String("text"))
            text.add(m);
        else if (m.category.startsWith(QLatin1String(tuningPart.category)))
            real.add(m);
        else if (m.category.startsWith(QLatin1String(heldOutPart.category)))
            heldOut.add(m);
        else if (!m.category.isEmpty())
            interface.add(m);
        if (m.size == QSize(1000, 300))
            pane.add(m);
    }
    JsonLine summary;
    summary.add("summary", true)
        .add("files", double(measurements.size()), 0)
        .add("failures", double(failures), 0)
        .add("decode_ms_median", percentile(all.decode, 0.5))
        .add("decode_ms_p95", percentile(all.decode, 0.95))
        .add("recognize_ms_median", percentile(all.recognize, 0.5))
        .add("recognize_ms_p95", percentile(all.recognize, 0.95));
    summary.add("recognize_cpu_ms_median", percentile(all.recognizeCpu, 0.5));
    if (!all.cli.empty()) {
        summary.add("cli_ms_median", percentile(all.cli, 0.5))
            .add("cli_ms_p95", percentile(all.cli, 0.95))
            .add("cli_cpu_ms_median", percentile(all.cliCpu, 0.5))
            .add("median_ratio", percentile(all.recognize, 0.5) / std::max(1e-9, percentile(all.cli, 0.5)), 3)
            .add("median_cpu_ratio", percentile(all.recognizeCpu, 0.5) / std::max(1e-9, percentile(all.cliCpu, 0.5)),
                 3);
    }
    all.addAccuracy(summary, "accuracy_mean", "cli_accuracy_mean");
    small.addAccuracy(summary, "accuracy_mean_9_to_12_px", "cli_accuracy_mean_9_to_12_px");
    text.addAccuracy(summary, "accuracy_mean_text", "cli_accuracy_mean_text");
    interface.addAccuracy(summary, "accuracy_mean_interface", "cli_accuracy_mean_interface");
    real.addAccuracy(summary, "accuracy_mean_real", "cli_accuracy_mean_real");
    heldOut.addAccuracy(summary, "accuracy_mean_held_out", "cli_accuracy_mean_held_out");
    jpeg.addAccuracy(summary, "accuracy_mean_jpeg", "cli_accuracy_mean_jpeg");
    if (!real.accuracy.empty())
        summary.add("accuracy_min_real", *std::min_element(real.accuracy.begin(), real.accuracy.end()), 4);
    if (!heldOut.accuracy.empty())
        summary.add("accuracy_min_held_out", *std::min_element(heldOut.accuracy.begin(), heldOut.accuracy.end()), 4);
    if (!pane.recognize.empty())
        pane.addTimes(summary, QStringLiteral("_1000x300"));
    summary.add("peak_rss_mb", peakResidentMegabytes()).print();
    // real holds the tuning part, so it is passed where printTargets expects the tuning figures.
    printTargets(text, interface, real, heldOut, jpeg, all);
}

// A read of `longPage` cancelled halfway through (by the time a whole read of
// it takes), then reads of `shortPage` tried every 5 ms until one is
// accepted: how long the slot stays closed after a cancellation, and how long
// the cancelled page runs on.
QCoro::Task<bool> measureCancellation(const QString &longPage, const QString &shortPage, const Options &options)
{
    using namespace std::chrono_literals;
    // Both pictures are decoded first, so the timings below cover recognition alone.
    const QImage page = co_await ImageLoader::load(longPage);
    const QImage small = co_await ImageLoader::load(shortPage);
    QElapsedTimer whole;
    whole.start();
    // An uncancelled read of the whole page. Half of its wall time becomes the head start before
    // cancelling.
    co_await recognizer().read(page, options.language);
    const double headStartMs = elapsedMs(whole) / 2;
    std::stop_source stop;
    // The cancellable read is created before the sleep and is not awaited until afterwards, so the
    // head start is the time it gets before stop is requested.
    QCoro::Task<OCRResponse> cancelled = recognizer().read(page, options.language, stop.get_token());
    co_await QCoro::sleepFor(std::chrono::milliseconds(qint64(headStartMs)));
    QElapsedTimer timer;
    timer.start();
    // The timer starts just before the stop request, so every figure printed afterwards is
    // measured from the cancellation.
    stop.request_stop();
    double returnedMs = -1;
    try {
        co_await std::move(cancelled);
    } catch (const TrovError &error) {
        // returnedMs stays -1 unless the read ends with taskCancelled. A read that completes, or
        // fails in any other way, leaves it at -1, and the function then returns false.
        if (error.kind() == TrovError::taskCancelled)
            returnedMs = elapsedMs(timer);
    }
    int refused = 0;
    // Tries the small page until it is accepted. A visionBusy refusal is counted and retried after
    // 5 ms; any other error prints an error line and ends the measurement as a failure.
    for (;;) {
        // Taken before the attempt that gets accepted, so next_read_accepted_ms is within about 5
        // ms of the moment reads were accepted again.
        const double attemptMs = elapsedMs(timer);
        try {
            const OCRResponse response = co_await recognizer().read(small, options.language);
            const double resultMs = elapsedMs(timer);
            // The cancelled page's thread is the last one left busy.
            while (VisionOCR::workers().activeThreadCount() > 0)
                co_await QCoro::sleepFor(5ms);
            JsonLine()
                .add("cancellation", longPage)
                .add("head_start_ms", headStartMs)
                .add("cancelled_returned_ms", returnedMs)
                .add("next_read_accepted_ms", attemptMs)
                .add("next_read_result_ms", resultMs)
                .add("cancelled_page_ended_ms", elapsedMs(timer))
                .add("refused_reads", double(refused), 0)
                .add("next_read_text", TextProcessing::normalize(response.text, true))
                .print();
            // Success here depends only on the cancelled read having returned taskCancelled.
            co_return returnedMs >= 0;
        } catch (const TrovError &error) {
            if (error.kind() != TrovError::visionBusy) {
                JsonLine().add("cancellation", longPage).add("error", error.errorDescription()).print();
                co_return false;
            }
        }
        ++refused;
        co_await QCoro::sleepFor(5ms);
    }
}

// The real-screen crops read by an engine of our own with each step left out
// in turn, beside all steps: per part, the mean and how many crops the step
// raises or lowers by more than 0.01 (what leaving it out costs or gains).
void printEachStepOff(const std::vector<Sample> &samples, const QString &languages)
{
    // Called before the engines below are made; each engine reads the crops in this thread, one
    // after another.
    OpenMPThreadLimit::enforceSingleThread();
    std::vector<std::pair<const Sample *, QImage>> crops;
    for (const Sample &sample : samples) {
        // Only crops of the two real-screen parts that have an expected text. Generated samples
        // are left out even when they were part of the run.
        if (sample.expected && (sample.category.startsWith(QLatin1String(tuningPart.category)) ||
                                sample.category.startsWith(QLatin1String(heldOutPart.category))))
            crops.emplace_back(&sample, QImage(sample.file));
    }
    // Reads every crop with a fresh engine that has the given steps left out. It returns one value
    // per crop in crops' order, so the results of two calls line up by index.
    const auto accuracies = [&](const QStringList &stepsOff) {
        TesseractRecognizer engine(stepsOff);
        std::vector<double> values;
        for (const auto &[sample, image] : crops) {
            TextRecognitionRequest request(languages);
            const QString text = TextProcessing::normalize(engine.recognize(image, request).text, true);
            values.push_back(characterAccuracy(scored(*sample, *sample->expected), scored(*sample, text)));
        }
        return values;
    };
    // The baseline with no step left out, then one pass per step, so each crop is read once more
    // than there are steps.
    const std::vector<double> all = accuracies({});
    for (const QString &step : TesseractRecognizer::stepNames()) {
        const std::vector<double> without = accuracies({step});
        JsonLine line;
        line.add("step_off", step);
        for (const CorpusPart &part : {tuningPart, heldOutPart}) {
            std::vector<double> on, off;
            int raises = 0, lowers = 0;
            for (size_t i = 0; i < crops.size(); ++i) {
                if (!crops[i].first->category.startsWith(QLatin1String(part.category)))
                    continue;
                on.push_back(all[i]);
                off.push_back(without[i]);
                // A step raises a crop when having it on beats leaving it off by more than 0.01;
                // 0.97 against 0.95 counts as a raise. Differences of 0.01 or less count as
                // neither.
                raises += all[i] > without[i] + 0.01 ? 1 : 0;
                lowers += all[i] < without[i] - 0.01 ? 1 : 0;
            }
            // The part's name prefixes every key, for example held_out_mean_on. Each concatenated
            // QByteArray lives until the end of the chained statement.
            const QByteArray prefix(part.name);
            line.add((prefix + "_mean_on").constData(), mean(on), 4)
                .add((prefix + "_mean_off").constData(), mean(off), 4)
                .add((prefix + "_crops_it_raises").constData(), double(raises), 0)
                .add((prefix + "_crops_it_lowers").constData(), double(lowers), 0);
        }
        line.print();
    }
}

// Kept free of temporaries in co_await expressions: GCC 12 miscompiles some.
QCoro::Task<int> runBenchmark(const Options &options, const std::vector<Sample> &samples, const QString &languages)
{
    std::vector<Measurement> measurements;
    int failures = 0;
    for (const Sample &sample : samples) {
        // Samples are read one at a time, each awaited before the next starts, so no two reads
        // compete for the processor.
        const std::optional<Measurement> measurement = co_await measure(sample, options, languages);
        if (measurement)
            measurements.push_back(*measurement);
        else
            ++failures;
    }
    printSummary(measurements, failures);
    if (options.eachStepOff)
        printEachStepOff(samples, languages);
    // The cancellation test runs only for the generated large set, whose first sample's folder
    // also takes the short page.
    if (options.set == QLatin1String("large") && options.files.isEmpty()) {
        const QString shortPage = QFileInfo(samples.front().file).dir().filePath(QStringLiteral("after-cancel.png"));
        // A single line of 16 px light text, small enough that its read ends quickly once the
        // recogniser accepts it.
        renderText(sampleLines[0], 16, false, 1).save(shortPage);
        for (const Sample &sample : samples) {
            // Runs once for each large picture, the noise and the photo. A failed cancellation
            // adds to the failures, which set the exit code.
            const bool measured = co_await measureCancellation(sample.file, shortPage, options);
            failures += measured ? 0 : 1;
        }
    }
    // Exits with 1 if any read or cancellation failed, and with 0 otherwise.
    co_return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList arguments;
    // Copied as local 8-bit strings before the application is made; parseArguments skips index 0,
    // the program name.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // Falls back to the offscreen platform only when neither a platform nor an X display is set,
    // so the image generation can still draw text on a machine without a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::optional<Options> options = parseArguments(arguments);
    if (!options) {
        std::fprintf(stderr, "usage: ravelond-ocr-bench [--language CODE] [--compare-cli] [--each-step-off] [--set "
                             "text|interface|real|tuning|held-out|large] "
                             "[--keep FOLDER] [FILE...]\n");
        return 2;
    }
    QString languages;
    try {
        // Resolves the language option to what tesseract's -l option takes. A failure exits with
        // 2, like a usage error.
        languages = TesseractLanguages::resolve(options->language);
    } catch (const TrovError &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.errorDescription()));
        return 2;
    }
    // The temporary folder is removed when main returns. With --keep, the generated images go to
    // that folder and stay.
    const QTemporaryDir temporaryFolder;
    const QString generatedFolder = options->keepFolder.isEmpty() ? temporaryFolder.path() : options->keepFolder;
    // Creates the --keep folder if it is missing; for the temporary folder it does nothing.
    QDir().mkpath(generatedFolder);
    std::vector<Sample> samples;
    if (options->files.isEmpty()) {
        // An empty set gathers the text and interface sets and both real-screen parts.
        if (options->set.isEmpty() || options->set == QLatin1String("text"))
            samples = generateSamples(generatedFolder);
        if (options->set.isEmpty() || options->set == QLatin1String("interface")) {
            for (Sample &sample : generateInterfaceSamples(generatedFolder))
                samples.push_back(std::move(sample));
        }
        for (const CorpusPart &part : {tuningPart, heldOutPart}) {
            const bool asked = options->set.isEmpty() || options->set == QLatin1String("real") ||
                               options->set == QLatin1String(part.set);
            if (asked) {
                std::optional<std::vector<Sample>> real = realScreenSamples(part);
                // A missing or incomplete part ends the run with exit code 1 before anything is
                // read.
                if (!real)
                    return 1;
                for (Sample &sample : *real)
                    samples.push_back(std::move(sample));
            }
        }
        // --set large replaces the gathered list. With that set, none of the conditions above
        // matched, so the list was empty anyway.
        if (options->set == QLatin1String("large"))
            samples = generateLargeSamples(generatedFolder);
    }
    // Files named on the command line have no expected text and no category. When any are given,
    // the generation above was skipped and --set has no effect.
    for (const QString &file : options->files)
        samples.push_back(Sample{file, std::nullopt, 0, QString(), false, QSize()});
    if (samples.empty()) {
        std::fprintf(stderr, "ravelond-ocr-bench: nothing to read\n");
        return 1;
    }

    // The benchmark starts from a zero-delay timer, so it runs inside exec's event loop, which its
    // awaits need. The task is kept in running so it lives until it ends, and its continuation
    // leaves the loop with the task's exit code.
    std::optional<QCoro::Task<>> running;
    QTimer::singleShot(0, &app, [&] {
        running.emplace(
            runBenchmark(*options, samples, languages).then([](int exitCode) { QCoreApplication::exit(exitCode); }));
    });
    return QGuiApplication::exec();
}
