#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextStream;
struct ReceivedStream;
struct SurveyGrid;

// The download commands of quorvane-cli. Each takes the arguments after its name and
// returns the exit status: 0 done, 1 refused stream, 2 usage or a failure to read or write.
namespace CliDownload {

int decode(const QStringList &args, QTextStream &out, QTextStream &err);
int encode(const QStringList &args, QTextStream &out, QTextStream &err);
int send(const QStringList &args, QTextStream &out, QTextStream &err);

// The instrument's stream for rows and columns 0..127 of grid (whole readings 0..16383):
// preamble zero bytes, the tag, the readings column by column (low 7 bits, then high 7
// bits), then trailer zero bytes. Fails (empty, with a reason) on a reading it cannot send.
QByteArray encodeStream(const SurveyGrid &grid, int format, int preamble, int trailer, QString *reason);

// The stream the program would receive from a saved capture that had all been waiting in the
// port's queue: the reads stop at the one that reaches 32800 bytes, which may take up to the
// 34001 bytes a download holds; a shorter capture ends as on a gap.
ReceivedStream takeCapture(const QByteArray &capture);

// The trailer that brings a stream to the 32800 bytes the instrument sends.
int defaultTrailer(int preamble);

// The usage lines of the three commands, and the texts of their --help.
QString usage();
extern const char kDecodeHelp[];
extern const char kEncodeHelp[];
extern const char kSendHelp[];

} // namespace CliDownload
