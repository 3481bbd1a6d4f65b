#pragma once

#include <QList>
#include <QString>

// Connections to a local socket that never say anything, as a flood from the
// same user would make them; closed with this object.
class IdleConnections {
public:
    IdleConnections(const QString &socketPath, int count);
    ~IdleConnections();
    IdleConnections(const IdleConnections &) = delete;
    IdleConnections &operator=(const IdleConnections &) = delete;

    // How many were connected.
    qsizetype size() const { return descriptors_.size(); }
    void close();

    // Raises this process's limit of open files to at least `wanted` as far
    // as the hard limit allows; whether it is there now.
    static bool allowOpenFiles(unsigned long wanted);

private:
    QList<int> descriptors_;
};
