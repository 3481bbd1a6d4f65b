/*
 * Runs the capture path end to end without a display and saves the outcome as a JSON report. It
 * draws a known picture, reads it with the vision engine, copies the text to a private pasteboard,
 * then imports the saved picture through a fresh AppModel, and optionally has the MLX worker read
 * it as well. Each stage records a boolean in the report map, verdict() folds the required ones
 * into "passed", and writeReport() saves the map beside the picture. A thrown error ends the run
 * early with "passed" false and an "error" text, and the private defaults domain and pasteboard
 * are released either way.
 */
#include "app/SmokeTest.h"

#include "app/AppComposition.h"

#include "foundation/UuidText.h"
#include "models/TextProcessing.h"
#include "models/TrovError.h"
#include "platform/AppDirectories.h"
#include "platform/DefaultsDomain.h"
#include "platform/Pasteboard.h"
#include "platform/X11ScreenRecordingPermission.h"
#include "services/ClipboardService.h"
#include "services/MLXPaths.h"
#include "services/MLXService.h"
#include "stores/AppModel.h"
#include "stores/Preferences.h"

#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSaveFile>
#include <QUuid>

#include <cstdio>

QImage SmokeTest::fixture()
{
    QImage image(1200, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(Qt::black);
    // Each line's lower-left corner sits 235 and 125 px above the picture's bottom edge.
    const int descent = painter.fontMetrics().descent();
    // With the 400 px height the headline's baseline is at y = 400 − 235 − descent = 165 −
    // descent; subtracting the descent puts the glyphs' lowest point, not the baseline, at that
    // height.
    painter.drawText(QPointF(70, image.height() - 235 - descent), QString::fromLatin1(fixtureHeadline));
    painter.drawText(QPointF(70, image.height() - 125 - descent),
                     QStringLiteral("Invoice total: ") + QString::fromLatin1(fixtureAmount));
    return image;
}

QString SmokeTest::privateName()
{
    // Each call ends in a fresh UUID, so one run's defaults domain and pasteboard never share a
    // name with the program's own or with another run's.
    return QLatin1String(AppDirectories::bundleIdentifier) + QStringLiteral(".smoke.") + UuidText::fresh();
}

bool SmokeTest::verdict(const QVariantMap &report)
{
    // Each of these keys must be present, hold a Bool and be true; a missing key or a value of
    // another type fails the verdict.
    for (const char *key : {"app_import_pass", "vision_pass", "clipboard_pass", "mlx_resources_present"}) {
        const QVariant value = report.value(QLatin1String(key));
        if (value.typeId() != QMetaType::Bool || !value.toBool())
            return false;
    }
    const QVariant mlxPass = report.value(QStringLiteral("mlx_pass"));
    // "mlx_pass" is set only when MLX was asked for: absent it does not count, present it must be
    // true.
    return !mlxPass.isValid() || mlxPass.toBool();
}

bool SmokeTest::writeReport(const QString &path, const QVariantMap &report)
{
    const QByteArray json = QJsonDocument(QJsonObject::fromVariantMap(report)).toJson(QJsonDocument::Indented);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit() replaces the target only after every byte
    // is written, so a reader never finds half a report.
    if (file.open(QIODevice::WriteOnly) && file.write(json) == json.size() && file.commit())
        return true;
    // The exit status does not carry the outcome, so this line is the only
    // sign that there is no report to read.
    std::fprintf(stderr, "ravelond: the smoke-test report could not be written to %s: %s\n",
                 qPrintable(QDir::toNativeSeparators(path)), qPrintable(file.errorString()));
    return false;
}

QCoro::Task<void> SmokeTest::run(QString reportPath, bool withMLX)
{
    QVariantMap report;
    report.insert(QStringLiteral("bundle_id"), QLatin1String(AppDirectories::bundleIdentifier));
    // The run itself is offscreen; what counts is the session a capture would run in.
    report.insert(QStringLiteral("screen_permission"), X11ScreenRecordingPermission::grantedInSession());

    // Declared outside the try so the cleanup after the catch blocks can still remove the private
    // defaults domain and release the pasteboard when a step throws.
    std::unique_ptr<AppComposition> composition;
    QString pasteboardName;
    try {
        const QString folder = QFileInfo(reportPath).absolutePath();
        if (!QDir().mkpath(folder))
            throw TrovError::platformFailure(QStringLiteral("The folder “%1” could not be created.").arg(folder));

        const QImage picture = fixture();
        const QString fixturePath = QDir(folder).filePath(QLatin1String(fixtureFileName));
        // Saved as a PNG because the import and the MLX step read the picture from this path, not
        // from memory.
        QImageWriter(fixturePath, "png").write(picture);

        // The program's own collaborators, but on a private defaults domain.
        composition = std::make_unique<AppComposition>(privateName());
        const OCRResponse response = co_await composition->vision().read(picture, QStringLiteral("auto"));
        const QString visionText = TextProcessing::normalize(response.text, true);
        report.insert(QStringLiteral("vision_text"), visionText);
        // Passes only when the normalised text holds both strings drawn by fixture().
        report.insert(QStringLiteral("vision_pass"), visionText.contains(QLatin1String(fixtureHeadline)) &&
                                                         visionText.contains(QLatin1String(fixtureAmount)));

        pasteboardName = privateName();
        Pasteboard &pasteboard = Pasteboard::named(pasteboardName);
        const bool copiedToPasteboard = ClipboardService::copy(visionText, pasteboard);
        // An empty pasteboard reads as nullopt, which never equals the copied text, so it fails
        // here.
        report.insert(QStringLiteral("clipboard_pass"),
                      copiedToPasteboard && pasteboard.string() == std::optional<QString>(visionText));

        Preferences &settings = composition->settings();
        settings.setEngine(OCREngine::vision);
        settings.setPlaySound(false);
        {
            // Scoped so the model is shut down and destroyed before the pasteboard it copies to is
            // released.
            AppModel model(composition->modelDependencies());
            model.copyText = [&pasteboard](const QString &text) { return ClipboardService::copy(text, pasteboard); };
            // Only what the import itself writes may pass the check below.
            pasteboard.clearContents();

            model.importImage(fixturePath);
            // The wait happens only when the import is still running; if it already ended,
            // operationEnded has been emitted and waiting for it would last until importWait runs
            // out.
            if (model.isOperationRunning())
                co_await qCoro(&model, &AppModel::operationEnded, importWait);

            const auto latest = model.latest();
            // Passes only when the model reached the copied phase with exactly one completed
            // capture, its latest result came from vision with the same text, and the pasteboard
            // holds that text.
            report.insert(QStringLiteral("app_import_pass"),
                          model.phase() == CapturePhase::copiedPhase() && model.completedCount() == 1 && latest &&
                              latest->engine == OCREngine::vision && latest->text == visionText &&
                              pasteboard.string() == std::optional<QString>(visionText));
            co_await model.shutdown();
        }
        // std::exchange empties pasteboardName, so the release after the catch blocks does not run
        // a second time.
        Pasteboard::releaseNamed(std::exchange(pasteboardName, QString()));

        // Only checks that both resources can be found; "mlx_installed" records readiness but is
        // not part of the verdict.
        report.insert(QStringLiteral("mlx_resources_present"),
                      MLXPaths::resource(QStringLiteral("worker")).has_value() &&
                          MLXPaths::resource(QStringLiteral("setup_mlx")).has_value());
        report.insert(QStringLiteral("mlx_installed"), MLXPaths::isReady());

        if (withMLX) {
            MLXService service;
            std::exception_ptr failure;
            try {
                const OCRResponse answer = co_await service.recognize(fixturePath, MLXTask::text);
                report.insert(QStringLiteral("mlx_text"), answer.text);
                report.insert(QStringLiteral("mlx_pass"),
                              answer.text.contains(QLatin1String(fixtureAmount)) && !answer.truncated);
            } catch (...) {
                // A co_await cannot appear inside a catch handler, so the failure is stored and
                // rethrown only after the worker has been shut down.
                failure = std::current_exception();
            }
            // The worker never outlives the run, whatever happened.
            co_await service.shutdown();
            if (failure)
                std::rethrow_exception(failure);
        }
        // Reached only when no step threw, so every stage above has written its key.
        report.insert(QStringLiteral("passed"), verdict(report));
    } catch (const TrovError &error) {
        report.insert(QStringLiteral("passed"), false);
        report.insert(QStringLiteral("error"), error.errorDescription());
    } catch (const std::exception &error) {
        report.insert(QStringLiteral("passed"), false);
        report.insert(QStringLiteral("error"), QString::fromLocal8Bit(error.what()));
    }
    // Still set only when a throw came between naming the pasteboard and releasing it.
    if (!pasteboardName.isEmpty())
        Pasteboard::releaseNamed(pasteboardName);
    if (composition)
        composition->defaults().removeDomain();
    // Written whatever the outcome; writeReport() itself reports on stderr when this fails.
    writeReport(reportPath, report);
}
