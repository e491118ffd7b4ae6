#include "testenv.h"

#include <QDir>
#include <QStandardPaths>

#include <cstdlib>

namespace {
TestEnvironment *g_instance = nullptr;
}

TestEnvironment::TestEnvironment()
{
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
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
