#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// Helpers shared by the fuzz targets.
namespace Fuzz {

// A folder of its own for a target that has to go through files, made once per process.
// It lies in memory (/dev/shm) unless TMPDIR says otherwise, so that a file per input costs
// no disk.
inline const QString &scratchFolder()
{
    static QTemporaryDir dir([] {
        const QString base = qEnvironmentVariableIsSet("TMPDIR") || !QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QDir::tempPath()
                                 : QStringLiteral("/dev/shm");
        return base + QStringLiteral("/quorvane-fuzz-XXXXXX");
    }());
    if (!dir.isValid()) {
        std::fprintf(stderr, "fuzz: no scratch folder\n");
        std::abort();
    }
    static const QString path = dir.path();
    return path;
}

// The scratch folder as the working directory for one input, for code that uses the
// program's own file names. The folder is left again before libFuzzer goes on, as it reads
// its corpus by the paths it was given.
class InScratchFolder
{
public:
    InScratchFolder()
    {
        static const QByteArray scratch = QFile::encodeName(scratchFolder());
        static const QByteArray home = QFile::encodeName(QDir::currentPath());
        m_home = home.constData();
        if (::chdir(scratch.constData()) != 0) {
            std::fprintf(stderr, "fuzz: cannot enter the scratch folder\n");
            std::abort();
        }
    }
    ~InScratchFolder()
    {
        if (::chdir(m_home) != 0)
            std::abort();
    }
    InScratchFolder(const InScratchFolder &) = delete;
    InScratchFolder &operator=(const InScratchFolder &) = delete;

private:
    const char *m_home;
};

// Stops the run on a broken property, naming it; libFuzzer keeps the input.
[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "fuzz: %s\n", what);
    std::abort();
}

inline void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

} // namespace Fuzz
