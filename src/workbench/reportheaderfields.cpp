/*
 * Builds the report header form and converts between its widgets and a ReportHeader. Text fields
 * are trimmed on the way out. The date box uses its minimum date, shown as "none", to mean no
 * date: header() leaves surveyed unset at that date, and setHeader() puts an invalid or earlier
 * date there.
 */
#include "reportheaderfields.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
// The earliest date stands for "no date given".
const QDate kNoDate(1900, 1, 1);
} // namespace

ReportHeaderFields::ReportHeaderFields(QWidget *parent) : QWidget(parent)
{
    auto *form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    // Each line edit is capped at ReportHeader::MaxFieldLength, so typing cannot run past the
    // length the header later checks.
    auto line = [&](const char *name, const QString &label) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(ReportHeader::MaxFieldLength);
        form->addRow(label, edit);
        return edit;
    };
    m_siteName = line("siteNameField", QStringLiteral("&Site name"));
    m_client = line("clientField", QStringLiteral("&Client"));
    m_surveyor = line("surveyorField", QStringLiteral("Sur&veyor"));
    m_surveyed = new QDateEdit(this);
    m_surveyed->setObjectName(QStringLiteral("surveyedField"));
    m_surveyed->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_surveyed->setMinimumDate(kNoDate);
    // A QDateEdit shows its special value text only at its minimum date, which is why kNoDate
    // serves as both the minimum and the "none" value.
    m_surveyed->setSpecialValueText(QStringLiteral("none"));
    m_surveyed->setCalendarPopup(true);
    m_surveyed->setDate(kNoDate);
    m_surveyed->setToolTip(QStringLiteral("\"none\" is the first date, 1900-01-01: step down to it to leave the date out"));
    form->addRow(QStringLiteral("&Date of survey"), m_surveyed);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    // Tab moves to the next field instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);
    // Three lines of the font plus 12 pixels for frame and margins: at a line spacing of 16 the
    // box is 60 pixels high.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 12);
    m_notes->setToolTip(QStringLiteral("Up to three lines show on the page"));
    form->addRow(QStringLiteral("&Notes"), m_notes);
}

ReportHeader ReportHeaderFields::header() const
{
    ReportHeader h;
    h.siteName = m_siteName->text().trimmed();
    h.client = m_client->text().trimmed();
    h.surveyor = m_surveyor->text().trimmed();
    if (m_surveyed->date() != kNoDate)
        h.surveyed = m_surveyed->date();
    h.notes = m_notes->toPlainText().trimmed();
    return h;
}

void ReportHeaderFields::setHeader(const ReportHeader &h)
{
    m_siteName->setText(h.siteName);
    m_client->setText(h.client);
    m_surveyor->setText(h.surveyor);
    // A date at or before 1900-01-01 cannot be told apart from "none", so it is shown as none.
    m_surveyed->setDate(h.surveyed.isValid() && h.surveyed > kNoDate ? h.surveyed : kNoDate);
    m_notes->setPlainText(h.notes);
}
