#include "testenv.h"

#include <QDir>
#include <QSettings>

#include <cstdlib>

namespace {
TestEnvironment *g_instance = nullptr;
}

TestEnvironment::TestEnvironment()
{
    // Each test program gets its own settings store, so programs run in parallel never see
    // each other's values (QStandardPaths' test mode would share one for all of them).
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_work.path());
    g_instance = this;
}

TestEnvironment::~TestEnvironment()
{
    QDir::setCurrent(m_previousDir);
    g_instance = nullptr;
}

TestEnvironment *TestEnvironment::instance()
{
    return g_instance;
}
