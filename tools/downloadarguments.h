#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

// What the download commands share: their argument parsing and usage error.
namespace CliDownload {

// --name value pairs after one positional argument.
struct Arguments
{
    QString positional;
    QMap<QString, QString> options;
    QString problem;

    static Arguments parse(const QStringList &args, const QStringList &known)
    {
        Arguments a;
        for (int i = 0; i < args.size(); ++i) {
            const QString &arg = args[i];
            if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
                if (!known.contains(arg)) {
                    a.problem = QStringLiteral("unknown option ") + arg;
                    return a;
                }
                if (i + 1 >= args.size()) {
                    a.problem = QStringLiteral("option ") + arg + QStringLiteral(" needs a value");
                    return a;
                }
                a.options.insert(arg, args[++i]);
            } else if (a.positional.isEmpty()) {
                a.positional = arg;
            } else {
                a.problem = QStringLiteral("unexpected argument ") + arg;
                return a;
            }
        }
        if (a.positional.isEmpty())
            a.problem = QStringLiteral("a file name is missing");
        return a;
    }

    std::optional<int> number(const QString &option, int fallback, int min, int max) const
    {
        if (!options.contains(option))
            return fallback;
        bool ok = false;
        const int v = options.value(option).toInt(&ok);
        if (!ok || v < min || v > max)
            return std::nullopt;
        return v;
    }
};

// The problem and the usage lines of the three commands on err; returns the usage status 2.
int usageError(QTextStream &err, const QString &problem);

} // namespace CliDownload
