/*
 * Opens one non-modal, parentless file dialog at a time for choosing an image, and sends the
 * chosen path to the callback of the latest request. The dialog, that callback and the last folder
 * are file-level state shared by every call. choose() replaces the callback before anything else,
 * so a second request while the dialog is open only brings the dialog forward, and its choice goes
 * to the newer request.
 */
#include "views/ImageFileChooser.h"

#include "services/ImageLoader.h"
#include "support/design/WindowFront.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QStandardPaths>

#include <memory>

namespace {

using Chosen = std::function<void(const QString &path)>;

// The one dialog open, and what its choice goes to: the latest request's.
QPointer<QFileDialog> openDialog;
// Replaced on each request and reset when the dialog finishes, so a callback is never kept past
// its dialog.
std::shared_ptr<Chosen> latestChosen;
// The folder of the image chosen last.
QString lastFolder;

bool isFolder(const QString &path)
{
    // An empty path is rejected before touching the file system.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QStringList ImageFileChooser::nameFilters()
{
    const QMimeDatabase database;
    QStringList patterns;
    QStringList singles;
    for (const QString &name : ImageLoader::supportedMimeTypes()) {
        const QMimeType type = database.mimeTypeForName(name);
        // Types without glob patterns cannot be matched by file name, so they add nothing.
        if (!type.isValid() || type.globPatterns().isEmpty())
            continue;
        for (const QString &pattern : type.globPatterns()) {
            // Patterns keep their first-seen order without duplicates. For example, "*.jpg *.jpeg"
            // and then "*.png" give "Images (*.jpg *.jpeg *.png)".
            if (!patterns.contains(pattern))
                patterns.append(pattern);
        }
        singles.append(type.filterString());
    }
    singles.sort(Qt::CaseInsensitive);
    // Sorting first puts identical filter strings side by side before duplicates are dropped.
    singles.removeDuplicates();
    return QStringList{QStringLiteral("Images (%1)").arg(patterns.join(u' '))} + singles;
}

void ImageFileChooser::choose(std::function<void(const QString &path)> chosen)
{
    // The callback is replaced before the open-dialog check, so a request that only brings the
    // dialog forward still receives its choice.
    latestChosen = std::make_shared<Chosen>(std::move(chosen));
    if (openDialog) {
        WindowFront::bring(*openDialog);
        return;
    }
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Choose an image. Its text stays on your computer."));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setDirectory(startFolder());
    // Every type at once first, so a folder of any kind of picture shows them all.
    const QStringList filters = nameFilters();
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [](const QString &path) {
        if (path.isEmpty())
            return;
        // Only a non-empty choice moves the start folder for the next dialog.
        lastFolder = QFileInfo(path).absolutePath();
        if (latestChosen && *latestChosen)
            (*latestChosen)(path);
    });
    // The dialog deletes itself on close; the callback is dropped with it, so a later choose()
    // starts clean.
    QObject::connect(dialog, &QDialog::finished, dialog, [] { latestChosen.reset(); });
    openDialog = dialog;
    WindowFront::bring(*dialog);
}

QFileDialog *ImageFileChooser::dialog()
{
    return openDialog;
}

QString ImageFileChooser::startFolder()
{
    if (isFolder(lastFolder))
        return lastFolder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return isFolder(pictures) ? pictures : QDir::homePath();
}
