#pragma once

#include <QString>
#include <QStringList>

class QObject;
class QPluginLoader;

// Finds and loads one of the programs' plugins (the GDAL formats, the companion's commands) by
// its file name. Qt Core only, so that the companion's plain commands can use it.
class PluginLoader
{
public:
    // The folders searched, in order: those of QUORVANE_PLUGIN_PATH (colon-separated) when it is
    // set, else the program's own folder, the installed plugin folder beside it and, for a
    // program run from the build tree, the build's plugin folder.
    static QStringList searchPath();

    // Loads file from the first folder of searchPath() that holds it. The loader is kept for the
    // life of the process, since whatever the plugin made lives in it.
    static PluginLoader load(const QString &file);

    // The plugin's root object; null when it is missing or failed to load.
    QObject *instance() const { return m_instance; }
    // Why it is missing or unusable, as a sentence led by what needs it ("The GIS formats need").
    QString error(const QString &neededBy) const;

private:
    QString m_file;
    QString m_path;           // where it was found; empty when it was not
    QStringList m_searched;
    QString m_loaderError;
    QPluginLoader *m_loader = nullptr;
    QObject *m_instance = nullptr;
};
