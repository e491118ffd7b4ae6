#include "shutdownsequence.h"

#include "global.h"
#include "sessionstate.h"
#include "settingsstore.h"

void storeMainStates(const MainControlStates &s)
{
    using namespace StoredKeys;
    SettingsStore::store(MainChkGrid, QString::number(s.chkGrid));
    SettingsStore::store(MainChkData, QString::number(s.chkData));
    SettingsStore::store(MainOption1, QString::number(s.option1 < 0 ? 0 : s.option1));
    SettingsStore::store(MainTxtMinVt, s.txtMinVt);
    SettingsStore::store(MainTxtMaxVt, s.txtMaxVt);
    SettingsStore::store(MainTxtMinHz, s.txtMinHz);
    SettingsStore::store(MainTxtMaxHz, s.txtMaxHz);
    SettingsStore::store(MainAutoRange, QString::number(s.autoRange));
}

ShutdownSequence::ShutdownSequence(MainWindowHost &host, ReleasePort releasePort)
    : m_host(host), m_releasePort(std::move(releasePort))
{
}

void ShutdownSequence::run()
{
    SessionState &state = Global::state();
    storeMainStates(m_host.controlStates());
    m_host.closeSerialPort();
    if (m_releasePort && state.theSerialPort)
        m_releasePort(state.theSerialPort);
    state.theSerialPort = nullptr;
    SettingsStore::store(StoredKeys::GlobalPort, QString::number(state.portNumber));
    // The program ends right after this; QSettings would otherwise lose the lazy writes.
    SettingsStore::sync();
}
