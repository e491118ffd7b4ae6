#pragma once

#include <QStringList>

// Each subcommand of quorvane-cli takes the arguments after its name and returns the exit
// status: 0 on success, 2 on any failure (its message already written to stderr).
int runRead(const QStringList &args);
int runStats(const QStringList &args);
int runProcess(const QStringList &args);
