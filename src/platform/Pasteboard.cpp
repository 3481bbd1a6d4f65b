/*
 * Supplies the default contents() and catchUp() and the shared instances: one GeneralPasteboard on
 * Qt's clipboard, built on first use, and named MemoryPasteboards held in a process-wide map until
 * released.
 */
#include "platform/Pasteboard.h"

#include "platform/GeneralPasteboard.h"
#include "platform/MemoryPasteboard.h"

#include <QGuiApplication>

#include <map>
#include <memory>

namespace {

std::map<QString, std::unique_ptr<MemoryPasteboard>> &namedPasteboards()
{
    static std::map<QString, std::unique_ptr<MemoryPasteboard>> pasteboards;
    return pasteboards;
}

} // namespace

std::optional<Pasteboard::Contents> Pasteboard::contents() const
{
    // Only a shared clipboard changes while this process reads it.
    return Contents{types(), string()};
}

QCoro::Task<> Pasteboard::catchUp(std::stop_token)
{
    co_return;
}

Pasteboard &Pasteboard::general()
{
    static GeneralPasteboard pasteboard(QGuiApplication::clipboard());
    return pasteboard;
}

Pasteboard &Pasteboard::named(const QString &name)
{
    // operator[] inserts an empty slot for a new name, filled below; releaseNamed() destroys the
    // object, so references to it must not be used after that.
    std::unique_ptr<MemoryPasteboard> &slot = namedPasteboards()[name];
    if (!slot)
        slot = std::make_unique<MemoryPasteboard>();
    return *slot;
}

void Pasteboard::releaseNamed(const QString &name)
{
    namedPasteboards().erase(name);
}
