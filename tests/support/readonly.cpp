/*
 * Write-protects each path in turn and queues an undo step for each change that succeeded. The
 * constructor then probes the paths, so held() reports what file calls can do, not which commands
 * worked. The destructor runs the queue.
 */
#include "tests/support/readonly.h"

#include <algorithm>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;

namespace support {

ReadOnly::ReadOnly(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (::geteuid() != 0) {
            const auto bits = QFile::permissions(path);
            // Qt maps both flags to the owner's write bit, so leaving either set would keep it.
            if (QFile::setPermissions(path, bits & ~(QFile::WriteOwner | QFile::WriteUser)))
                m_undo.append([path, bits] {
                    QFile::setPermissions(path, bits);
                });
        } else if (run(u"chattr"_s, {u"+i"_s, path})) {
            m_undo.append([path] {
                run(u"chattr"_s, {u"-i"_s, path});
            });
        } else if (QFileInfo(path).isDir() && run(u"mount"_s, {u"--bind"_s, u"-o"_s, u"ro"_s, path, path})) {
            m_undo.append([path] {
                run(u"umount"_s, {path});
            });
        }
    }
    // An empty list counts as held.
    m_held = std::all_of(paths.begin(), paths.end(), isReadOnly);
}

ReadOnly::~ReadOnly()
{
    // Newest first: a 0644 file listed twice saves 0644, then 0444, and must end at 0644.
    for (auto undo = m_undo.rbegin(); undo != m_undo.rend(); ++undo)
        (*undo)();
}

bool ReadOnly::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start also gives false, which moves the constructor on to its next
    // method.
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool ReadOnly::isReadOnly(const QString &path)
{
    if (QFileInfo(path).isDir()) {
        QFile probe(QDir(path).filePath(u"written"_s));
        const bool written = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return !written;
    }
    QFile file(path);
    // ReadWrite does not truncate, so a file still writable keeps its contents.
    return !file.open(QIODevice::ReadWrite);
}

} // namespace support
