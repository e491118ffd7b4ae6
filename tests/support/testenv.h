#pragma once

#include <QApplication>
#include <QTemporaryDir>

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
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }

#define QUORVANE_TEST_MAIN_CORE(TestClass)                                                        \
    int main(int argc, char *argv[])                                                                \
    {                                                                                               \
        TestEnvironment env;                                                                        \
        QCoreApplication app(argc, argv);                                                           \
        TestClass tc;                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                       \
    }
