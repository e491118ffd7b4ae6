#include "clidownload.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString command = args.isEmpty() ? QString() : args.takeFirst();
    if (command == QLatin1String("decode"))
        return CliDownload::decode(args, out, err);
    if (command == QLatin1String("encode"))
        return CliDownload::encode(args, out, err);
    if (command == QLatin1String("send"))
        return CliDownload::send(args, out, err);
    err << "usage:\n  quorvane-cli read FILE [--slot N]\n" << CliDownload::usage();
    return 2;
}
