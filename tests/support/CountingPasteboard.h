#pragma once

#include "platform/MemoryPasteboard.h"

// A private pasteboard that counts how often its content is read, to prove
// that an idle poll looks at the change count only. It can also play a
// clipboard whose content changes hands while being read.
class CountingPasteboard : public MemoryPasteboard {
public:
    QStringList types() const override
    {
        ++contentReads;
        return MemoryPasteboard::types();
    }

    std::optional<QString> string() const override
    {
        ++contentReads;
        return MemoryPasteboard::string();
    }

    std::optional<Contents> contents() const override
    {
        if (changesWhileRead > 0) {
            --changesWhileRead;
            return std::nullopt;
        }
        return MemoryPasteboard::contents();
    }

    mutable int contentReads = 0;
    // How many of the next reads find that the content changed meanwhile.
    mutable int changesWhileRead = 0;
};
