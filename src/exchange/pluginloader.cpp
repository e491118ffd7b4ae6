/*
 * Finds a plugin file by searching an ordered list of folders and loads it from the first folder
 * that holds it. It records the file, the folders searched, the path found and any loader error,
 * so that error() can explain a failure later. The search stops at the first file found even when
 * loading it fails.
 */
#include "pluginloader.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

QStringList PluginLoader::searchPath()
{
    // isNull, not isEmpty: a variable set to an empty value still overrides the search, and then
    // yields no folders at all.
    const QByteArray override = qgetenv("QUORVANE_PLUGIN_PATH");
    if (!override.isNull())
        return QString::fromLocal8Bit(override).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // The folder of the program itself, whether or not a QCoreApplication exists yet.
    const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (programFolder.isEmpty())
        return {};
    QStringList folders{programFolder,
                        QDir::cleanPath(programFolder + QStringLiteral("/" QUORVANE_PLUGIN_RELATIVE_DIR))};
    const QString buildTree = QStringLiteral(QUORVANE_BUILD_TREE);
    if (programFolder == buildTree || programFolder.startsWith(buildTree + QLatin1Char('/')))
        folders << QStringLiteral(QUORVANE_PLUGIN_BUILD_DIR);
    folders.removeDuplicates();
    return folders;
}

PluginLoader PluginLoader::load(const QString &file)
{
    PluginLoader result;
    result.m_file = file;
    result.m_searched = searchPath();
    for (const QString &folder : std::as_const(result.m_searched)) {
        const QString path = QDir(folder).absoluteFilePath(file);
        if (!QFileInfo(path).isFile())
            continue;
        result.m_path = path;
        // The loader is never deleted, so the plugin stays loaded for as long as the process runs.
        result.m_loader = new QPluginLoader(path);
        result.m_instance = result.m_loader->instance();
        if (!result.m_instance)
            result.m_loaderError = result.m_loader->errorString();
        break;
    }
    return result;
}

QString PluginLoader::error(const QString &neededBy) const
{
    // Once a path was found, a non-null instance can only mean the caller rejected the root
    // object's type.
    if (!m_path.isEmpty())
        return QStringLiteral("%1 the plugin %2, which could not be loaded: %3")
            .arg(neededBy, m_path,
                 m_instance ? QStringLiteral("it is not the plugin this program expects") : m_loaderError);
    return QStringLiteral("%1 the plugin %2, which is in none of the folders %3 "
                          "(QUORVANE_PLUGIN_PATH names the folders to search).")
        .arg(neededBy, m_file,
             m_searched.isEmpty() ? QStringLiteral("(none)") : m_searched.join(QStringLiteral(", ")));
}
