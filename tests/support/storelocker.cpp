/*
 * Holds an exclusive lock on a SQLite file from a separate sqlite3 process: the constructor drives
 * the shell through its pipes, and release() rolls back, ends the process and clears the flag.
 */
#include "tests/support/storelocker.h"

#include <QDeadlineTimer>

using namespace Qt::StringLiterals;

namespace support {

StoreLocker::StoreLocker(const QString &path)
{
    m_shell.setProcessChannelMode(QProcess::MergedChannels);
    m_shell.start(u"sqlite3"_s, {path});
    if (!m_shell.waitForStarted(10000))
        return;
    // The table is read once the lock is held, so that the answer says the lock is there.
    m_shell.write("BEGIN EXCLUSIVE;\nSELECT 'locked ' || COUNT(*) FROM sqlite_master;\n");
    QByteArray answer;
    const QDeadlineTimer deadline(10000);
    while (!answer.contains('\n') && !deadline.hasExpired() && m_shell.waitForReadyRead(int(deadline.remainingTime())))
        answer += m_shell.readAll();
    // An empty schema answers "locked 0"; an error text, merged in from stderr, lacks this prefix
    // and leaves the flag false.
    m_locked = answer.startsWith("locked ");
}

StoreLocker::~StoreLocker()
{
    release();
}

void StoreLocker::release()
{
    if (m_shell.state() == QProcess::NotRunning)
        return;
    m_shell.write("ROLLBACK;\n.quit\n");
    m_shell.closeWriteChannel();
    if (!m_shell.waitForFinished(10000))
        m_shell.kill();
    m_shell.waitForFinished(10000);
    m_locked = false;
}

} // namespace support
