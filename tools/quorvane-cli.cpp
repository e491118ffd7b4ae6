#include "rendercommand.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstring>

int main(int argc, char *argv[])
{
    // render makes its own (headless) GUI application, so it runs before the core one exists.
    if (argc > 1 && std::strcmp(argv[1], "render") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        return runRender(args);
    }
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << "usage: quorvane-cli read FILE [--slot N]\n" << renderUsage();
    return 2;
}
