#include "gisbackend.h"

#include "pluginloader.h"

namespace {
struct Loaded
{
    PluginLoader plugin; // kept for the life of the process: the backend lives in the plugin
    GisBackend *backend = nullptr;
};

Loaded load()
{
    Loaded result{PluginLoader::load(QStringLiteral(QUORVANE_GIS_PLUGIN_FILE))};
    result.backend = qobject_cast<GisBackend *>(result.plugin.instance());
    return result;
}
} // namespace

GisBackend *GisBackend::instance(QString *error)
{
    static const Loaded loaded = load();
    if (!loaded.backend && error)
        *error = loaded.plugin.error(QStringLiteral("The GIS formats need"));
    return loaded.backend;
}
