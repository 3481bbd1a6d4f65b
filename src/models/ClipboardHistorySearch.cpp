/*
 * Filters clipboard-history items by a folded substring search, keeping each item's fold by id in
 * folded_ and, for the list last searched, by position in foldedAt_. filter() calls follow() to
 * spot a new list by its shared data pointer and size. It then reuses an exactly remembered
 * search, or compares only what the narrowest remembered search inside the new one found, and
 * finally drops folds of items no longer present. unfoldedTexts(), foldedTexts() and keepFolded(),
 * called in that order, let folding run on another thread before the first search.
 */
#include "models/ClipboardHistorySearch.h"

#include "foundation/SearchFolding.h"
#include "models/TextProcessing.h"

#include <QSet>
#include <QStringMatcher>

#include <algorithm>

QString ClipboardHistorySearch::prepared(const QString &search)
{
    return SearchFolding::fold(TextProcessing::trimmed(search));
}

QList<ClipboardHistoryItem> ClipboardHistorySearch::filter(const QList<ClipboardHistoryItem> &items,
                                                           const QString &search)
{
    const QString needle = prepared(search);
    if (needle.isEmpty()) {
        // Nothing is compared for an empty search, so comparedCount() reads zero.
        compared_ = 0;
        // A list gone is not held for a search that may never come.
        if (items.constData() != searched_.constData() || items.size() != searched_.size())
            forgetSearches();
        // Every item but the new ones may have a fold: past that, some are of items gone.
        if (folded_.size() > items.size() + forgottenLater)
            forgetAllBut(items);
        return items;
    }
    // Resets remembered searches and position folds when the list's shared data or size changed;
    // an equal list held in other data counts as another list.
    follow(items);
    QList<qsizetype> positions;
    const auto same = std::find_if(remembered_.cbegin(), remembered_.cend(),
                                   [&needle](const Remembered &earlier) { return earlier.search == needle; });
    // An exact repeat, such as erasing back to a remembered search, reuses its positions without
    // comparing any item.
    if (same != remembered_.cend()) {
        positions = same->positions;
        compared_ = 0;
    } else {
        // If "a" found {0,3,5} and "b" found {3}, then "ab" contains both, and only position 3 is
        // compared, the smaller set.
        positions = matching(needle, narrowestWithin(needle));
        remember(needle, positions);
    }
    // Every item has its fold now: any more are of items gone.
    if (folded_.size() > items.size())
        forgetAllBut(items);
    // Found everywhere (a first key, often): the list itself, shared, not a
    // copy of each of its items.
    if (positions.size() == items.size())
        return items;
    QList<ClipboardHistoryItem> found;
    found.reserve(positions.size());
    for (const qsizetype position : positions)
        found.append(items.at(position));
    return found;
}

void ClipboardHistorySearch::follow(const QList<ClipboardHistoryItem> &items)
{
    if (items.constData() == searched_.constData() && items.size() == searched_.size())
        return;
    forgetSearches();
    searched_ = items;
    // One null string per position marks a fold not yet looked up; matching() fills these as it
    // reaches them.
    foldedAt_ = QList<QString>(items.size());
}

void ClipboardHistorySearch::forgetSearches()
{
    searched_.clear();
    foldedAt_.clear();
    remembered_.clear();
}

const ClipboardHistorySearch::Remembered *ClipboardHistorySearch::narrowestWithin(const QString &search) const
{
    const Remembered *narrowest = nullptr;
    for (const Remembered &earlier : remembered_) {
        // Both strings are already prepared, so any item matching `search` also matched
        // `earlier.search`; on a tie the one remembered first is kept.
        if (search.contains(earlier.search) && (!narrowest || earlier.positions.size() < narrowest->positions.size()))
            narrowest = &earlier;
    }
    return narrowest;
}

QList<qsizetype> ClipboardHistorySearch::matching(const QString &search, const Remembered *within)
{
    // One skip table for every item.
    const QStringMatcher matcher(search, Qt::CaseSensitive);
    QList<qsizetype> positions;
    const auto compare = [&](qsizetype position) {
        // A reference into foldedAt_, so the fold looked up in folded_ is stored once per position
        // for later searches of the same list.
        QString &folded = foldedAt_[position];
        if (folded.isNull())
            folded = foldedText(searched_.at(position));
        if (matcher.indexIn(folded) >= 0)
            positions.append(position);
    };
    if (within) {
        for (const qsizetype position : within->positions)
            compare(position);
        // Counts only the positions actually compared, not the whole list.
        compared_ = within->positions.size();
    } else {
        for (qsizetype position = 0; position < searched_.size(); ++position)
            compare(position);
        compared_ = searched_.size();
    }
    return positions;
}

void ClipboardHistorySearch::remember(const QString &search, QList<qsizetype> positions)
{
    // The oldest search goes first: at 12 remembered, the earliest is dropped before the new one
    // is appended.
    if (remembered_.size() >= rememberedSearches)
        remembered_.removeFirst();
    remembered_.append(Remembered{search, std::move(positions)});
}

const QString &ClipboardHistorySearch::foldedText(const ClipboardHistoryItem &item)
{
    auto cached = folded_.find(item.id);
    if (cached == folded_.end())
        cached = folded_.insert(item.id, SearchFolding::fold(item.text));
    return *cached;
}

void ClipboardHistorySearch::forgetAllBut(const QList<ClipboardHistoryItem> &items)
{
    QSet<QUuid> present;
    present.reserve(items.size());
    for (const ClipboardHistoryItem &item : items)
        present.insert(item.id);
    // Keeps only ids present in `items`, so folds of removed items stop taking memory.
    folded_.removeIf(
        [&present](const QHash<QUuid, QString>::iterator entry) { return !present.contains(entry.key()); });
}

QHash<QUuid, QString> ClipboardHistorySearch::unfoldedTexts(const QList<ClipboardHistoryItem> &items) const
{
    QHash<QUuid, QString> texts;
    for (const ClipboardHistoryItem &item : items) {
        if (!folded_.contains(item.id))
            texts.insert(item.id, item.text);
    }
    return texts;
}

QHash<QUuid, QString> ClipboardHistorySearch::foldedTexts(QHash<QUuid, QString> texts, std::stop_token token)
{
    QHash<QUuid, QString> folded;
    folded.reserve(texts.size());
    // A stop ends the loop early and returns the folds made so far; keepFolded() takes such
    // partial results, and foldedText() folds the rest on demand.
    for (auto text = texts.cbegin(); text != texts.cend() && !token.stop_requested(); ++text)
        folded.insert(text.key(), SearchFolding::fold(text.value()));
    return folded;
}

void ClipboardHistorySearch::keepFolded(const QHash<QUuid, QString> &folded)
{
    // insert replaces any fold already kept under the same id.
    for (auto fold = folded.cbegin(); fold != folded.cend(); ++fold)
        folded_.insert(fold.key(), fold.value());
}
