#pragma once

#include <QProcess>
#include <QString>

namespace support {

// Another program holding the draw store locked, as a database tool in the middle of a write
// does: the sqlite3 shell in a process of its own, inside BEGIN EXCLUSIVE until release(). No
// other connection can read or write the file meanwhile.
class StoreLocker
{
public:
    explicit StoreLocker(const QString &path);
    ~StoreLocker();
    Q_DISABLE_COPY_MOVE(StoreLocker)

    // Whether the shell holds the lock; false where no sqlite3 shell could be started.
    bool isLocked() const
    {
        return m_locked;
    }
    // Ends the transaction and the shell.
    void release();

private:
    QProcess m_shell;
    bool m_locked = false;
};

} // namespace support
