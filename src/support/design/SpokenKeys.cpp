#include "support/design/SpokenKeys.h"

#include <QStringList>

namespace {

struct KeyWord {
    QStringView written;
    QStringView spoken;
};

// Only the abbreviated keys; "Alt", "Shift", "Super" and single keys are words already.
constexpr KeyWord keyWords[] = {
    {u"Ctrl", u"Control"},
    {u"esc", u"Escape"},
    {u"Esc", u"Escape"},
};

QString spokenKey(const QString &key)
{
    for (const KeyWord &word : keyWords) {
        if (key == word.written)
            return word.spoken.toString();
    }
    return key;
}

} // namespace

QString SpokenKeys::of(const QString &label)
{
    QStringList keys;
    for (const QString &key : label.split(QLatin1Char('+'), Qt::SkipEmptyParts))
        keys.append(spokenKey(key.trimmed()));
    return keys.join(QLatin1Char(' '));
}
