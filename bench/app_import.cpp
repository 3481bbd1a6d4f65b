// What the application model adds to a recognition: the same image imported
// through AppModel (importImage → copied) and recognised bare (ImageLoader →
// VisionOCR), alternating, in one run.
//
//   ravelond-app-import [RUNS]
//
// Prints one JSON object with the medians of both and their ratio.

#include "Statistics.h"

#include "app/AppComposition.h"
#include "app/SmokeTest.h"
#include "platform/DefaultsDomain.h"
#include "platform/Pasteboard.h"
#include "services/ClipboardService.h"
#include "services/ImageLoader.h"
#include "services/VisionOCR.h"
#include "stores/AppModel.h"
#include "stores/ClipboardHistoryStore.h"
#include "stores/Preferences.h"

#include <QCoroSignal>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// The bare recogniser the peer measurement reads with, made on first use.
VisionOCR &recognizer()
{
    // A function-local static, built on the first call and kept until exit, so every bare run
    // after the warm-up reuses the same recogniser instead of paying for its construction each
    // time.
    static VisionOCR vision;
    return vision;
}

// A typical crop: three lines of text, 1000 × 300.
QString writeSample(const QString &folder)
{
    // White 1000 × 300 canvas; the three lines below are drawn in black at baselines 70, 150 and
    // 230, 80 px apart for a 28 px font, so no line overlaps another.
    QImage image(1000, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(30, 70), QStringLiteral("Quarterly report, third revision"));
    painter.drawText(QPointF(30, 150), QStringLiteral("Net revenue grew 12.4% to 1,234.50 EUR"));
    painter.drawText(QPointF(30, 230), QStringLiteral("Contact: billing@example.org"));
    painter.end();
    // The ".png" suffix picks the format that QImage::save writes.
    const QString path = QDir(folder).filePath(QStringLiteral("sample.png"));
    image.save(path);
    return path;
}

// The path is taken by value: a coroutine keeps its parameters across suspension, and a reference
// could outlive the caller's string.
QCoro::Task<double> bareRecognition(QString path)
{
    QElapsedTimer clock;
    clock.start();
    // The clock already runs, so decoding the file from disk is counted, as it is in the model's
    // import.
    const QImage image = co_await ImageLoader::load(path);
    co_await recognizer().read(image, QStringLiteral("auto"));
    co_return double(clock.nsecsElapsed()) / 1e6;
}

// The time spans the whole import up to its end, including recognition and the copy to the
// pasteboard.
QCoro::Task<double> importThroughModel(AppModel &model, QString path)
{
    QElapsedTimer clock;
    clock.start();
    model.importImage(path);
    // Awaited only while an operation runs: an import that has already ended would never emit
    // operationEnded again, and the wait would not return.
    if (model.isOperationRunning())
        co_await qCoro(&model, &AppModel::operationEnded);
    // A failed import is reported but still timed, so it enters the median like any other run.
    if (model.phase() != CapturePhase::copiedPhase())
        std::fprintf(stderr, "import did not reach the copied phase: %s\n", qPrintable(model.lastError()));
    co_return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform by default lets the benchmark run without a display; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Non-numeric or non-positive counts become 1: "abc" gives atoi 0, and max(1, 0) is 1; "-5"
    // also gives 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    QTemporaryDir folder;
    const QString sample = writeSample(folder.path());
    // Settings live in a private domain, removed at the end so repeated runs leave nothing behind.
    AppComposition composition(SmokeTest::privateName());
    composition.settings().setPlaySound(false);
    const QString pasteboardName = SmokeTest::privateName();
    Pasteboard &pasteboard = Pasteboard::named(pasteboardName);
    std::vector<double> bare;
    std::vector<double> imported;
    {
        // The model lives in an inner scope so it is destroyed before the pasteboard is released
        // and the domain removed.
        AppModel model(composition.modelDependencies());
        // Copies go to the private named pasteboard rather than the desktop clipboard.
        model.copyText = [&pasteboard](const QString &text) { return ClipboardService::copy(text, pasteboard); };

        // One warm-up of each loads the recogniser's model once.
        QCoro::waitFor(bareRecognition(sample));
        QCoro::waitFor(importThroughModel(model, sample));
        // Bare and imported runs alternate, so slow drift in machine load affects both series
        // alike.
        for (int run = 0; run < runs; ++run) {
            bare.push_back(QCoro::waitFor(bareRecognition(sample)));
            imported.push_back(QCoro::waitFor(importThroughModel(model, sample)));
        }
        QCoro::waitFor(model.shutdown());
    }
    Pasteboard::releaseNamed(pasteboardName);
    composition.defaults().removeDomain();

    const double bareMedian = Statistics::median(bare);
    const double importMedian = Statistics::median(imported);
    QJsonObject summary{{QStringLiteral("runs"), runs},
                        {QStringLiteral("bare_recognition_median_ms"), bareMedian},
                        {QStringLiteral("app_import_median_ms"), importMedian},
                        {QStringLiteral("overhead_percent"), (importMedian / bareMedian - 1.0) * 100.0}};
    std::printf("%s\n", QJsonDocument(summary).toJson(QJsonDocument::Compact).constData());
    return 0;
}
