#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// Writes an output and its side files (a world file, a .prj) so that they appear whole or not
// at all: everything is written into a hidden folder beside the target under the target's
// own names, then moved into place by renames within the same folder. Dropped without
// commit(), the folder and all in it go away; one that a killed run left is removed by the
// next write into the same folder once it is StaleAfterSeconds old.
class StagedOutput
{
public:
    static constexpr qint64 StaleAfterSeconds = 3600;

    explicit StagedOutput(const QString &target);

    // False when the target's folder cannot take the hidden folder; error() says why.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // Where to write the target, or a side file with another suffix ("pgw" for NAME.pgw).
    QString path() const;
    QString sidePath(const QString &suffix) const;

    // Moves every file written into the folder beside the target, the target last, replacing
    // files of the same names. On a failure the files already moved are taken back out.
    bool commit();

private:
    QString m_target;
    QString m_error;
    std::unique_ptr<QTemporaryDir> m_dir;
};
