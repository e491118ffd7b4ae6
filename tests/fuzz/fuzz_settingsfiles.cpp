// The readers of the settings file and the folder history, on any bytes written as each
// file into a folder in memory (tmpfs).
//
// Besides crashes and leaks it checks that reading the settings file line by line gives the
// lines the one-go reading takes, and that a history written back from what was read reads
// back as exactly what was written.
#include "fuzzsupport.h"
#include "sessionstate.h"
#include "settingsfiles.h"

#include <QFile>

#include <cstdint>

namespace {

// Truncate keeps no bytes from a longer earlier input. A failed open or a short write stops the
// run through Fuzz::fail.
void writeFile(const QString &name, const char *data, std::size_t size)
{
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(data, qint64(size)) != qint64(size))
        Fuzz::fail("cannot write the scratch file");
}

// Reads the same file twice, once in one go with readSettingsFile and once line by line with the
// reader, and checks the two agree.
void readSettings(const char *data, std::size_t size)
{
    writeFile(SettingsFiles::SettingsFileName, data, size);

    SettingsFiles::SettingsFileContent content;
    const AppError e = SettingsFiles::readSettingsFile(content);

    SettingsFiles::SettingsFileReader reader;
    Fuzz::check(!reader.open().isError(), "the settings file does not open");
    QStringList lines;
    QString line;
    // Reading stops at the first error from readLine, which is taken as the end of the file.
    while (!reader.readLine(line).isError())
        lines.append(line);
    reader.close();

    // A file of seven lines must fail, and a file of eight or more must succeed.
    Fuzz::check(e.isError() == (lines.size() < 8), "fewer than eight lines is the failure, and only that");
    if (e.isError()) {
        Fuzz::check(e.code == SettingsFiles::InputPastEnd, "a short settings file fails with another code");
        return;
    }
    Fuzz::check(content.defaultFolder == lines[1] && content.historyEntry == lines[2] &&
                    content.slotFilePath[0] == lines[3] && content.slotFileName[0] == lines[4] &&
                    content.slotFilePath[1] == lines[5] && content.slotFileName[1] == lines[6],
                "the settings differ from the file's lines");
    Fuzz::check(content.activeSlot == 0 || content.activeSlot == 1, "an active slot outside the two slots");
}

void readHistory(const char *data, std::size_t size)
{
    writeFile(SettingsFiles::HistoryFileName, data, size);

    // Static, so one object serves every input. The count check below holds only if each read
    // replaces the history rather than extending it.
    static SessionState state;
    QStringList accepted;
    const AppError e = SettingsFiles::readHistoryFile(state, [&](const QString &l) { accepted.append(l); });
    Fuzz::check(state.folderHistoryCount == accepted.size(), "the count differs from the lines accepted");
    Fuzz::check(state.folderHistoryCount <= SessionState::HistoryCapacity,
                "the history overran its capacity");
    if (e.isError()) {
        Fuzz::check(e.code == SubscriptOutOfRange, "a history read failed with another code than 9");
        return;
    }
    // Entries run from index 1 to the count. Each must be non-empty and differ from the one
    // before, so the reader drops empty lines and repeats of the previous line.
    for (int i = 1; i <= state.folderHistoryCount; ++i)
        Fuzz::check(!state.folderHistory[size_t(i)].isEmpty() &&
                        (i == 1 || state.folderHistory[size_t(i)] != state.folderHistory[size_t(i) - 1]),
                    "an empty or repeated history line was accepted");

    QStringList written;
    // written receives the lines actually written, and reading them back must give exactly those
    // lines.
    Fuzz::check(!SettingsFiles::writeHistoryFile(state, &written).isError(), "the history cannot be written");
    QStringList reread;
    Fuzz::check(!SettingsFiles::readHistoryFile(state, [&](const QString &l) { reread.append(l); }).isError(),
                "a written history does not read back");
    Fuzz::check(reread == written, "a written history reads back differently");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Fuzz::InScratchFolder inScratch;
    const char *bytes = reinterpret_cast<const char *>(data);
    // The same bytes serve as both files.
    readSettings(bytes, size);
    readHistory(bytes, size);
    return 0;
}
