/*
 * Runs the main window's unload against the settings store and the shared session state. run first
 * saves the main window's control states, then closes the port through the host before the release
 * hook frees it, clears theSerialPort and stores the port number. Only after all of that does it
 * sync the store, so that every earlier write reaches the file. storeFailureText builds the
 * warning shown when that sync fails.
 */
#include "shutdownsequence.h"

#include "global.h"
#include "sessionstate.h"
#include "settingsstore.h"
#include "userdialogs.h"

#include <QDir>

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
    // Cleared even without a release hook, so nothing after this uses the port that was just
    // closed, and Startup's later release finds nothing left to free.
    state.theSerialPort = nullptr;
    SettingsStore::store(StoredKeys::GlobalPort, QString::number(state.portNumber));
    // The program ends right after this; QSettings would otherwise lose the lazy writes.
    const AppError e = SettingsStore::sync();
    if (e.isError())
        Global::dialogs().message(m_host.mainWidget(), kProgramTitle, storeFailureText(e),
                                  UserDialogs::Icon::Warning, UserDialogs::Ok);
}

QString storeFailureText(const AppError &error)
{
    // Lines are separated by CR, as in the start-up's notes box, and the store's file name is
    // shown with the platform's separators.
    return QStringLiteral("The settings could not be stored in ") +
           QDir::toNativeSeparators(SettingsStore::fileName()) + QStringLiteral(":\r") + error.description +
           QStringLiteral(" (error ") + QString::number(error.code) + QStringLiteral(").\r") +
           QStringLiteral("The control states and the port of this session are lost.");
}
