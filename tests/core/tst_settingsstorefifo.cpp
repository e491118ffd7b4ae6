// The settings store's file is a FIFO before anything reads it: the store must neither block
// nor write through it. One process per case, as the store is read once per process.
#include "safefile.h"
#include "settingsstore.h"
#include "testenv.h"

#include <QTest>

#include <sys/stat.h>

class tst_SettingsStoreFifo : public QObject
{
    Q_OBJECT

private slots:
    void aFifoStoreIsNeitherReadNorWritten()
    {
        const QString folder = TestEnvironment::instance()->configDir() + QStringLiteral("/Quorvane");
        QVERIFY(QDir().mkpath(folder));
        const QString fifo = folder + QStringLiteral("/Quorvane.conf");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);

        // Reads give the defaults, at once; what is stored is kept for this run.
        QCOMPARE(SettingsStore::read(QStringLiteral("Main"), QStringLiteral("chkGrid"), QStringLiteral("7")),
                 QStringLiteral("7"));
        SettingsStore::store(QStringLiteral("Main"), QStringLiteral("chkGrid"), QStringLiteral("1"));
        QCOMPARE(SettingsStore::read(QStringLiteral("Main"), QStringLiteral("chkGrid"), QStringLiteral("7")),
                 QStringLiteral("1"));
        QCOMPARE(SettingsStore::fileName(), fifo);

        // Writing is refused and the FIFO stays.
        const AppError e = SettingsStore::sync();
        QVERIFY(e.isError());
        QVERIFY2(e.description.contains(QStringLiteral("not a regular file")), qPrintable(e.description));
        struct stat st;
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) == 0 && S_ISFIFO(st.st_mode));

        // Once it is gone, what was stored reaches a real store file.
        QVERIFY(QFile::remove(fifo));
        QVERIFY(!SettingsStore::sync().isError());
        QFile file(fifo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("chkGrid=1"));
    }
};

QUORVANE_TEST_MAIN(tst_SettingsStoreFifo)
#include "tst_settingsstorefifo.moc"
