#pragma once

#include "reportheader.h"

#include <QWidget>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

// The report's header fields as a form: site name, client, surveyor, date of survey and
// notes. The report window and the site mosaic's report both edit them here.
class ReportHeaderFields final : public QWidget
{
    Q_OBJECT

public:
    explicit ReportHeaderFields(QWidget *parent = nullptr);

    ReportHeader header() const;
    void setHeader(const ReportHeader &header);

    QLineEdit *siteName() const { return m_siteName; }
    QLineEdit *client() const { return m_client; }
    QLineEdit *surveyor() const { return m_surveyor; }
    QDateEdit *surveyed() const { return m_surveyed; }
    QPlainTextEdit *notes() const { return m_notes; }

private:
    QLineEdit *m_siteName = nullptr;
    QLineEdit *m_client = nullptr;
    QLineEdit *m_surveyor = nullptr;
    QDateEdit *m_surveyed = nullptr;
    QPlainTextEdit *m_notes = nullptr;
};
