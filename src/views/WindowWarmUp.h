#pragma once

#include <QList>

#include <functional>

// A window's content that can do ahead, while the program is idle, what its
// first showing would otherwise do on the path of its first frame. Its window
// is made hidden and laid out before the steps run, and painted off screen
// after them; how a window first shows stays the content's own business.
class WindowWarmUp {
public:
    // One slice of work; true when it has more to do, and is then called again.
    using Step = std::function<bool()>;

    // The steps, each safe to run after the content has gone (it then does nothing).
    virtual QList<Step> warmUpSteps() = 0;

protected:
    ~WindowWarmUp() = default;
};
