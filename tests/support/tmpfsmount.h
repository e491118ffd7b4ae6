#pragma once

#include <QString>

// A small tmpfs mounted over a folder for the life of the object, so that a test can give the
// program a full or read-only file system. The mount is made in a mount namespace of the test
// program's own: nobody else sees it, and it goes away with the program even after a crash.
// Mounting needs root; elsewhere isMounted() is false and skipReason() says why.
class TmpfsMount
{
public:
    explicit TmpfsMount(const QString &folder, int sizeKiB = 512);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString skipReason() const { return m_reason; }
    QString path() const { return m_folder; }

    // Takes every free byte but room with a filler file (a hidden name that no listing of
    // ours shows); unfill() gives the room back.
    bool fill(qint64 room = 0);
    void unfill();
    // Remounts read-only (or writable again).
    bool setReadOnly(bool readOnly);

private:
    QString m_folder;
    QString m_reason;
    bool m_mounted = false;
};
