#include "processedsurvey.h"

#include "atomicfile.h"
#include "numberconv.h"
#include "sidefiles.h"

#include <QFileInfo>

#include <cmath>

namespace {
constexpr int Side = 128;
constexpr int FieldWidth = 6; // as the download writes them, with at least one blank before
constexpr double PackedLow = 1;
constexpr double PackedHigh = 511;

void appendField(QByteArray &line, const QByteArray &text)
{
    for (qsizetype n = text.size() + 1; n < FieldWidth; ++n)
        line += ' ';
    line += ' ';
    line += text;
    line += ',';
}

QByteArray labelLine()
{
    QByteArray line;
    for (int n = 0; n < Side; ++n) {
        if (n > 0)
            line += ',';
        QByteArray label = "COL" + QByteArray::number(n);
        while (label.size() < 6)
            label += ' ';
        line += n == Side - 1 ? label.trimmed() : label;
    }
    return line;
}

// Equal when both name the same existing file (through links and relative parts too).
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    if (!fa.exists() || !fb.exists())
        return false;
    return fa.canonicalFilePath() == fb.canonicalFilePath();
}
} // namespace

ProcessedSurvey::ProcessedSurvey(const SurveyGrid &grid, int slot, const Recipe &recipe,
                                 const QString &sourcePath)
    : m_grid(grid), m_slot(slot), m_recipe(recipe), m_sourcePath(sourcePath)
{
    if (m_slot != 0)
        return;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h) {
            const double x = m_grid.at(v, h);
            if (x == 0)
                continue;
            const double r = std::nearbyint(x);
            if (r < PackedLow || r > PackedHigh)
                ++m_keptInRange;
            else if (r != x)
                ++m_rounded;
        }
}

double ProcessedSurvey::written(double reading) const
{
    if (reading == 0)
        return 0;
    if (m_slot == 0)
        return std::clamp(std::nearbyint(reading), PackedLow, PackedHigh); // halves to even
    return leadingNumberValue(numberText(reading));
}

QByteArray ProcessedSurvey::surveyBytes() const
{
    QByteArray bytes;
    bytes.reserve(Side * (Side * 8 + 12) + Side * 7);
    for (int v = 0; v < Side; ++v) {
        QByteArray line;
        for (int h = 0; h < Side; ++h) {
            const double x = m_grid.at(v, h);
            if (m_slot == 0 || x == 0)
                appendField(line, QByteArray::number(qint64(written(x))));
            else
                appendField(line, numberText(x).toLatin1());
        }
        bytes += line + " Row " + QByteArray::number(v) + "\r\n";
    }
    bytes += labelLine() + "\r\n";
    return bytes;
}

QByteArray ProcessedSurvey::recipeBytes() const
{
    QStringList comments;
    if (!m_sourcePath.isEmpty())
        comments << QStringLiteral("Processed from %1 in slot %2")
                        .arg(QFileInfo(m_sourcePath).fileName())
                        .arg(m_slot);
    return m_recipe.fileBytes(comments);
}

QString ProcessedSurvey::adjustmentReport() const
{
    if (m_rounded == 0 && m_keptInRange == 0)
        return QString();
    auto readings = [](int n) {
        return n == 1 ? QStringLiteral("1 reading") : QStringLiteral("%1 readings").arg(n);
    };
    return QStringLiteral("slot 0 holds whole readings from 1 to 511: %1 rounded, %2 kept within the range")
        .arg(readings(m_rounded), readings(m_keptInRange));
}

SurveyGrid ProcessedSurvey::readBack() const
{
    SurveyGrid g;
    for (int v = 0; v < Side; ++v)
        for (int h = 0; h < Side; ++h)
            g.set(v, h, written(m_grid.at(v, h)));
    return g;
}

QString ProcessedSurvey::refusal(const QString &outputPath, const QString &sourcePath)
{
    if (outputPath.isEmpty())
        return QStringLiteral("No output file given");
    if (sameFile(outputPath, sourcePath) ||
        QFileInfo(outputPath).absoluteFilePath() == QFileInfo(sourcePath).absoluteFilePath())
        return QStringLiteral("%1 is the survey being processed: write the processed survey to another file")
            .arg(outputPath);
    const QString recipePath = sideFilePath(outputPath, recipeSuffix());
    if (sameFile(recipePath, sourcePath))
        return QStringLiteral(
                   "The recipe of %1 would be written over the survey being processed (%2): choose "
                   "another name")
            .arg(outputPath, recipePath);
    const QFileInfo out(outputPath);
    if (out.exists() && !out.isDir() && !QFileInfo::exists(recipePath))
        return QStringLiteral(
                   "%1 already exists and is not a processed survey (there is no %2 beside it): choose "
                   "another name")
            .arg(outputPath, QFileInfo(recipePath).fileName());
    return QString();
}

ProcessedSurvey::Outcome ProcessedSurvey::write(const QString &outputPath) const
{
    Outcome outcome;
    outcome.message = refusal(outputPath, m_sourcePath);
    if (!outcome.ok())
        return outcome;

    // Both files are written out and flushed before either replaces anything, so that a full
    // disk or a missing folder leaves the old pair as it was.
    AtomicFile survey(outputPath);
    AtomicFile recipe(sideFilePath(outputPath, recipeSuffix()));
    for (AtomicFile *file : {&survey, &recipe}) {
        if (!file->prepare(file == &survey ? surveyBytes() : recipeBytes())) {
            outcome.error = file->error();
            outcome.message = file->error().description + QStringLiteral(": ") + file->path();
            return outcome;
        }
    }
    if (!survey.commit()) {
        outcome.error = survey.error();
        outcome.message = survey.error().description + QStringLiteral(": ") + survey.path();
        return outcome;
    }
    if (!recipe.commit()) {
        outcome.error = recipe.error();
        outcome.message = recipe.error().description + QStringLiteral(": ") + recipe.path() +
                          QStringLiteral(" (the processed survey was written without its recipe)");
    }
    return outcome;
}
