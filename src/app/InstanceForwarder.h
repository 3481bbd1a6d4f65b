#pragma once

#include "app/InstanceMessage.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

// A second launch's side: hands one message to the running instance.
class InstanceForwarder {
public:
    InstanceForwarder() = delete;

    enum class Outcome {
        // The instance took the message and acted on it.
        handedOver,
        // It held its lock but never took the connection in time.
        notListening,
        // It took the connection but did not answer, or did not confirm it
        // acted, in time; the message comes to nothing.
        notAnswering,
        // Nobody holds the lock any more: the instance has quit.
        gone,
        // The instance could not take the request now (it is reading another image).
        busy,
    };

    struct Patience {
        // For an instance that is starting: it holds its lock before it listens.
        std::chrono::milliseconds toConnect;
        // For its answer, counted from the connection: it answers once its event loop runs.
        std::chrono::milliseconds toAnswer;
    };

    // `instanceIsRunning` tells whether the lock is still held, so waiting for
    // a listener stops as soon as there is nobody left to listen.
    static QCoro::Task<Outcome> forward(QString socketPath, InstanceMessage message, Patience patience,
                                        std::function<bool()> instanceIsRunning);

    // forward() on the application's event loop, which runs until the outcome
    // is known, also when it is known before the loop would have started.
    static Outcome forwardInEventLoop(QString socketPath, InstanceMessage message, Patience patience,
                                      std::function<bool()> instanceIsRunning);

private:
    static QCoro::Task<void> forwardThenQuit(QString socketPath, InstanceMessage message, Patience patience,
                                             std::function<bool()> instanceIsRunning, std::shared_ptr<Outcome> outcome);
};
