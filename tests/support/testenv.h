#pragma once

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

// A file the build names relative to the test program's folder (quorvane_test_path in
// tests/CMakeLists.txt): a path compiled in as absolute would tie the object file to one
// checkout, and another checkout would miss the compiler cache.
inline QString builtPath(const char *relative)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relative));
}

// Keeps a test away from the user's files: the settings store and the working directory
// both point into temporary folders for the life of the test program.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    QString workDir() const { return m_work.path(); }
    QString configDir() const { return m_config.path(); }

    static TestEnvironment *instance();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_work;
    QString m_previousDir;
};

// Like QTEST_MAIN, with the isolated environment set up before the application exists.
#define QUORVANE_TEST_MAIN(TestClass)                                                             \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        TestEnvironment env;                                                                        \
        QApplication app(argc, argv);                                                               \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                    \
        TestClass tc;                                                                               \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }

#define QUORVANE_TEST_MAIN_CORE(TestClass)                                                        \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        TestEnvironment env;                                                                        \
        QCoreApplication app(argc, argv);                                                           \
        TestClass tc;                                                                               \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }
