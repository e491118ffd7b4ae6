#pragma once

#include <QStringList>

#include <memory>

class QCoreApplication;
class QGuiApplication;

// Each subcommand of quorvane-cli takes the arguments after its name and returns the exit
// status: 0 on success, 2 on any failure (its message already written to stderr).
int runRead(const QStringList &args);

// The text of "quorvane-cli read --help".
extern const char kReadHelp[];

// quorvane-cli export and report, and the texts of their --help.
int runExport(const QStringList &args);
int runReport(const QStringList &args);
extern const char kExportHelp[];
extern const char kReportHelp[];
int runStats(const QStringList &args);
int runProcess(const QStringList &args);
extern const char kStatsHelp[];
// Made from the step table, so not a fixed text.
QString processHelp();

// quorvane-cli mosaic and the text of its --help.
int runMosaic(const QStringList &args);
extern const char kMosaicHelp[];

// The GUI application a report's fonts need, headless; null when an application object
// already exists (then it must be a QGuiApplication).
std::unique_ptr<QGuiApplication> reportApplication();
// A core application for a command that may or may not write a report; null when one exists.
std::unique_ptr<QCoreApplication> coreApplication();
// quorvane-cli profile, plot and contour (the interpretation views) and their --help texts.
int runProfile(const QStringList &args);
int runPlot(const QStringList &args);
int runContour(const QStringList &args);
extern const char kProfileHelp[];
extern const char kPlotHelp[];
extern const char kContourHelp[];
