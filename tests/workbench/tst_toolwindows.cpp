#include "exportwindow.h"
#include "global.h"
#include "processwindow.h"
#include "recordingdialogs.h"
#include "recordingopener.h"
#include "reportwindow.h"
#include "shownsurvey.h"
#include "testenv.h"
#include "workbenchhost.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
class FakeHost final : public WorkbenchHost
{
public:
    const SurveyGrid &shownSurvey() const override { return grid; }
    QString shownSurveyPath() const override { return path; }
    int shownSurveySlot() const override { return slot; }
    MapControls mapControls() const override { return controls; }
    void applyMapControls(const MapControls &c) override { controls = c; }
    QWidget *hostWindow() override { return nullptr; }

    SurveyGrid grid;
    QString path;
    int slot = 1;
    MapControls controls;
};
} // namespace

// The Export, Report and Process windows over one shown-survey model: each takes a new
// survey once, whichever window noticed the change first, and keeps what is typed while the
// survey stays the same.
class tst_ToolWindows : public QObject
{
    Q_OBJECT

    RecordingDialogs m_dialogs;
    RecordingOpener m_opener;
    FakeHost m_host;
    std::unique_ptr<ShownSurvey> m_shown;
    std::unique_ptr<ExportWindow> m_export;
    std::unique_ptr<ReportWindow> m_report;
    std::unique_ptr<ProcessWindow> m_process;

    QString inWork(const QString &name) const
    {
        return QDir(TestEnvironment::instance()->workDir()).absoluteFilePath(name);
    }

    QList<QWidget *> windows() const { return {m_export.get(), m_report.get(), m_process.get()}; }

private slots:
    void init()
    {
        m_dialogs.clear();
        Global::setDialogs(&m_dialogs);
        m_host = FakeHost{};
        m_host.grid.set(3, 4, 120);
        m_host.path = inWork(QStringLiteral("north.txt"));
        m_shown = std::make_unique<ShownSurvey>();
        m_export = std::make_unique<ExportWindow>(m_host, nullptr, m_shown.get());
        m_report = std::make_unique<ReportWindow>(m_host, m_opener, nullptr, m_shown.get());
        m_process = std::make_unique<ProcessWindow>(m_host, nullptr, m_shown.get());
    }

    void cleanup()
    {
        m_process.reset();
        m_report.reset();
        m_export.reset();
        m_shown.reset();
        QCOMPARE(m_dialogs.unexpected, 0);
    }

    // What changed, and which window is refreshed first: every window takes the change.
    void eachWindowTakesAChangeOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("first"); // the window refreshed first: export, report, process
        for (int first = 0; first < 3; ++first) {
            QTest::addRow("a reading, window %d first", first) << "reading" << first;
            QTest::addRow("the file, window %d first", first) << "file" << first;
        }
        QTest::newRow("the slot") << "slot" << 1;
    }

    void eachWindowTakesAChangeOnce()
    {
        QFETCH(QString, change);
        QFETCH(int, first);
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        QCOMPARE(m_export->windowTitle(), QStringLiteral("Export - north.txt"));
        QCOMPARE(m_report->windowTitle(), QStringLiteral("Report - north.txt"));
        QCOMPARE(m_process->windowTitle(), QStringLiteral("Process - north.txt"));
        const quint64 revision = m_shown->revision();

        // Typed names survive a refresh over the same survey.
        m_export->fileName()->setText(QStringLiteral("typed.csv"));
        m_report->fileName()->setText(QStringLiteral("typed.pdf"));
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        QCOMPARE(m_shown->revision(), revision);
        QCOMPARE(m_export->fileName()->text(), QStringLiteral("typed.csv"));
        QCOMPARE(m_report->fileName()->text(), QStringLiteral("typed.pdf"));

        QString name = QStringLiteral("north");
        if (change == QLatin1String("reading")) {
            m_host.grid.set(127, 127, 99.5);
        } else if (change == QLatin1String("file")) {
            name = QStringLiteral("south");
            m_host.path = inWork(QStringLiteral("south.txt"));
        } else {
            m_host.slot = 2;
        }
        const std::function<void()> refreshes[] = {[this] { m_export->refresh(); },
                                                   [this] { m_report->refresh(); },
                                                   [this] { m_process->refresh(); }};
        refreshes[first]();
        for (int i = 0; i < 3; ++i)
            if (i != first)
                refreshes[i]();
        QCOMPARE(m_shown->revision(), revision + 1);
        QCOMPARE(m_export->fileName()->text(), inWork(name + QStringLiteral(".tif")));
        QCOMPARE(m_report->fileName()->text(), inWork(name + QStringLiteral(" report.pdf")));
        QCOMPARE(m_process->windowTitle(), QStringLiteral("Process - %1.txt").arg(name));
    }

    // No survey: the note in place of the content, the bare title; a survey brings the content.
    void emptyUntilASurveyIsShown()
    {
        m_host.path.clear();
        m_host.grid = SurveyGrid{};
        for (QWidget *w : windows())
            w->show();
        m_export->refresh();
        m_report->refresh();
        m_process->refresh();
        const QStringList titles = {QStringLiteral("Export"), QStringLiteral("Report"), QStringLiteral("Process")};
        for (int i = 0; i < 3; ++i) {
            QWidget *w = windows()[i];
            QCOMPARE(w->windowTitle(), titles[i]);
            QVERIFY(w->findChild<QLabel *>(QStringLiteral("emptyNote"))->isVisible());
            QVERIFY(!w->findChild<QLineEdit *>(QStringLiteral("fileName")) ||
                    !w->findChild<QLineEdit *>(QStringLiteral("fileName"))->isVisible());
        }
        m_host.path = inWork(QStringLiteral("north.txt"));
        m_host.grid.set(0, 0, 1);
        m_report->refresh();
        QVERIFY(!m_report->emptyNote()->isVisible());
        QVERIFY(m_report->fileName()->isVisible());
        QCOMPARE(m_report->windowTitle(), QStringLiteral("Report - north.txt"));
    }
};

QUORVANE_TEST_MAIN(tst_ToolWindows)
#include "tst_toolwindows.moc"
