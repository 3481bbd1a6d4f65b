#pragma once

#include <QString>

// How a screen reader should say a shortcut label: "Ctrl+Alt+C" is
// "Control Alt C", "esc" is "Escape". Read letter by letter, "Ctrl" and
// "esc" are not words, and "+" would be read as "plus".
class SpokenKeys {
public:
    static QString of(const QString &label);
};
