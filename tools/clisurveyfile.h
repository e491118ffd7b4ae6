#pragma once

#include "surveygrid.h"
#include "surveyreader.h"

#include <QString>

// Reads a survey file into grid as the program reads it into the slot; on a failure,
// message is what the program says about it (as `read` prints it).
inline bool readSurveyFile(const QString &path, int slot, SurveyGrid &grid, QString *message)
{
    SurveyReader reader(grid, slot);
    switch (reader.readAll(path)) {
    case SurveyReader::Status::Overflow:
        *message = reader.overflowMessage();
        return false;
    case SurveyReader::Status::Failed:
        *message = reader.error().description + QStringLiteral(": ") + path;
        return false;
    case SurveyReader::Status::Ok:
    case SurveyReader::Status::Finished:
        break;
    }
    return true;
}

// The slot option's value, 0 to 3, or -1.
inline int slotOption(const QString &text)
{
    bool ok = false;
    const int slot = text.toInt(&ok);
    return ok && slot >= 0 && slot <= 3 ? slot : -1;
}
