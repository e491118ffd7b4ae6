#include "gisbackend.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {
const QString pluginFile = QStringLiteral(QUORVANE_GIS_PLUGIN_FILE);

struct Loaded
{
    QPluginLoader *loader = nullptr; // kept for the life of the process: the backend lives in the plugin
    GisBackend *backend = nullptr;
    QString error;
};

Loaded load()
{
    Loaded result;
    const QStringList folders = GisBackend::searchPath();
    for (const QString &folder : folders) {
        const QString path = QDir(folder).absoluteFilePath(pluginFile);
        if (!QFileInfo(path).isFile())
            continue;
        result.loader = new QPluginLoader(path);
        result.backend = qobject_cast<GisBackend *>(result.loader->instance());
        if (!result.backend)
            result.error = QStringLiteral("The GIS formats need the plugin %1, which could not be loaded: %2")
                               .arg(path, result.loader->errorString());
        return result;
    }
    result.error = QStringLiteral("The GIS formats need the plugin %1, which is in none of the folders %2 "
                                  "(QUORVANE_PLUGIN_PATH names the folders to search).")
                       .arg(pluginFile, folders.isEmpty() ? QStringLiteral("(none)")
                                                          : folders.join(QStringLiteral(", ")));
    return result;
}
} // namespace

GisBackend *GisBackend::instance(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.backend && error)
        *error = loaded.error;
    return loaded.backend;
}

QStringList GisBackend::searchPath()
{
    const QByteArray override = qgetenv("QUORVANE_PLUGIN_PATH");
    if (!override.isNull())
        return QString::fromLocal8Bit(override).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The folder of the program itself, whether or not a QCoreApplication exists yet.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programFolder.isEmpty())
        return {};
    QStringList folders{
        programFolder, QDir::cleanPath(programFolder + QStringLiteral("/" QUORVANE_GIS_PLUGIN_RELATIVE_DIR))};
    const QString buildTree = QStringLiteral(QUORVANE_BUILD_TREE);
    if (programFolder == buildTree || programFolder.startsWith(buildTree + QLatin1Char('/')))
        folders << QStringLiteral(QUORVANE_GIS_PLUGIN_BUILD_DIR);
    folders.removeDuplicates();
    return folders;
}
