#include "surveyreader.h"

// Placeholder until the reader lands.
SurveyReader::SurveyReader(SurveyGrid &grid, int activeSlot) : m_grid(grid), m_activeSlot(activeSlot) {}

SurveyReader::~SurveyReader() = default;

SurveyReader::Status SurveyReader::open(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_error = errorFromFile(m_file);
        return Status::Failed;
    }
    return Status::Ok;
}

SurveyReader::Status SurveyReader::readNextLine()
{
    close();
    return Status::Finished;
}

void SurveyReader::close()
{
    m_file.close();
}

SurveyReader::Status SurveyReader::readAll(const QString &path)
{
    Status s = open(path);
    while (s == Status::Ok)
        s = readNextLine();
    return s;
}

QString SurveyReader::overflowText(const QString &valueText)
{
    return QStringLiteral("You have found a very large number of ") + valueText;
}
