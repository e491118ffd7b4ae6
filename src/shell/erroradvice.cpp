/*
 * Picks the advice text for the error window: first by error code, then overridden by the context.
 */
#include "erroradvice.h"

#include "errorcodes.h"

QString chooseErrorAdvice(int code, const QString &context, const QString &errorAdvice)
{
    QString advice = errorAdvice;
    // Codes that are not listed keep the caller's advice. Codes in a shared case get the same
    // text.
    switch (code) {
    case Overflow:
        advice = QStringLiteral("You appear to have found an excessively large number");
        break;
    case DeviceUnavailable:
    case DiskNotReady:
        advice = QStringLiteral("Drive not ready");
        break;
    case FileNotFound:
        advice = QStringLiteral("No matching files were found at stated location");
        break;
    case DeviceIOError:
        advice = QStringLiteral("There may be something wrong with your disk");
        break;
    case PermissionDenied:
    case PathFileAccessError:
        advice = QStringLiteral("Are you trying to write to a Read-Only disk?");
        break;
    case PathNotFound:
        advice =
            QStringLiteral("File Path not found. If you are in Directory and the filter is On, click it Off");
        break;
    default:
        break;
    }
    // Last on purpose: the operation in progress says more than the code.
    if (context.left(7).toUpper() == QLatin1String("PROBLEM"))
        advice = QStringLiteral("Drive not ready or your disk is corrupted");
    // For example, with context "problem saving" and code Overflow, the result is "Drive not ready
    // or your disk is corrupted", because the context test ignores case and runs last.
    return advice;
}
