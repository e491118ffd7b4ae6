#pragma once

#include <QStringList>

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

// quorvane-cli profile, plot and contour (the interpretation views) and their --help texts.
int runProfile(const QStringList &args);
int runPlot(const QStringList &args);
int runContour(const QStringList &args);
extern const char kProfileHelp[];
extern const char kPlotHelp[];
extern const char kContourHelp[];
