#pragma once

#include "colourtable.h"
#include "errorcodes.h"
#include "surveygrid.h"

#include <QString>

#include <array>

class SerialPort;

// The program-wide record shared by the windows; zero-filled at start, given its start
// values by the main window's load.
struct SessionState
{
    static constexpr int SlotCount = 4;
    static constexpr int HistoryCapacity = 100;

    SurveyGrid surveyGrid;
    DataExtent dataExtent;
    ColourTable colourTable;

    int activeSlot = 0;
    int savedSlot = 0;
    std::array<QString, SlotCount> slotFolder;
    std::array<QString, SlotCount> slotFilePath;
    std::array<QString, SlotCount> slotFileName;
    std::array<qint64, SlotCount> slotFileLength{};

    AppError currentError;
    QString errorContext;
    QString errorAdvice;
    QString defaultAdvice;

    QString currentDrive;
    QString defaultFolder;
    QString historyEntry;
    // Positions 1..HistoryCapacity are used; position 0 never holds an entry.
    std::array<QString, HistoryCapacity + 1> folderHistory;
    int folderHistoryCount = 0;
    // The history file's lines are in folderHistory: read (or written) in this run. Until
    // then, writing the history must not drop the lines of the file.
    bool folderHistoryRead = false;

    short mainScaleOption = 0;
    short zoomScaleOption = 0;
    double zoomFactor = 0.0;
    int loadingFromDownload = 0;
    int zoomResetInProgress = 0;

    short portNumber = 0;
    short downloadFormat = 0;
    qint32 baudRate = 0;
    SerialPort *theSerialPort = nullptr; // owned by start-up
    std::array<QString, 13> monthNames;  // positions 1..12
};

// Texts the program writes where no survey or file is known yet.
inline const QString kNoFileSelectedYet = QStringLiteral("No File Selected Yet");
inline const QString kPleaseImportSurveyData = QStringLiteral("Please import survey data");
inline const QString kProgramTitle = QStringLiteral("Quorvane");
