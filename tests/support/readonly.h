#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

namespace support {

// Makes folders and files read-only for this process, root included, for as long as it lives:
// immutable (chattr +i) where the file system has the flag, a read-only bind mount over a
// folder where it has not; for a user other than root the permission bits do. Everything is
// undone when it ends, however the test ends. A test skips where nothing took.
class ReadOnly
{
public:
    explicit ReadOnly(const QStringList &paths);
    ~ReadOnly();

    Q_DISABLE_COPY_MOVE(ReadOnly)

    // Whether every path is read-only, tried with plain file calls.
    bool held() const
    {
        return m_held;
    }

private:
    static bool run(const QString &program, const QStringList &arguments);
    static bool isReadOnly(const QString &path);

    QList<std::function<void()>> m_undo;
    bool m_held = false;
};

} // namespace support
