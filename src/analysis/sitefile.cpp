#include "sitefile.h"

#include "errorcodes.h"
#include "safefile.h"
#include "writeguard.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

#include <climits>
#include <cmath>

namespace {
// A site file of a laptop-sized site (some hundred thousand tiles).
constexpr qint64 kMaxSiteFileBytes = 64LL * 1024 * 1024;

// Reads the keys of one JSON object, reporting each fault with the owner's name and the key.
class KeyReader
{
public:
    KeyReader(const QJsonObject &object, QString owner, QStringList &problems)
        : m_object(object), m_owner(std::move(owner)), m_problems(problems)
    {
    }

    bool has(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    }

    void fault(const char *key, const QString &what)
    {
        const QString name = QStringLiteral("key \"%1\"").arg(QLatin1String(key));
        m_problems << (m_owner.isEmpty() ? name.left(1).toUpper() + name.mid(1)
                                         : m_owner + QStringLiteral(", ") + name) +
                          QStringLiteral(": ") + what;
        m_ok = false;
    }

    bool ok() const { return m_ok; }

    void text(const char *key, QString &out)
    {
        if (!has(key))
            return;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isString())
            out = v.toString();
        else
            fault(key, QStringLiteral("not a text."));
    }

    // False when the key is there but holds no whole number within int.
    bool whole(const char *key, int &out, bool required = false)
    {
        if (!has(key)) {
            if (required)
                fault(key, QStringLiteral("missing."));
            return !required;
        }
        const QJsonValue v = m_object.value(QLatin1String(key));
        const double d = v.toDouble();
        if (!v.isDouble() || d != std::floor(d) || d < INT_MIN || d > INT_MAX) {
            fault(key, QStringLiteral("%1 is not a whole number.").arg(shown(v)));
            return false;
        }
        out = int(d);
        return true;
    }

    void number(const char *key, double &out)
    {
        if (!has(key))
            return;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isDouble() && std::isfinite(v.toDouble()))
            out = v.toDouble();
        else
            fault(key, QStringLiteral("%1 is not a number.").arg(shown(v)));
    }

    void pair(const char *key, double &first, double &second)
    {
        if (!has(key))
            return;
        const QJsonValue v = m_object.value(QLatin1String(key));
        const QJsonArray a = v.toArray();
        if (!v.isArray() || a.size() != 2 || !a[0].isDouble() || !a[1].isDouble()) {
            fault(key, QStringLiteral("%1 is not a list of two numbers.").arg(shown(v)));
            return;
        }
        first = a[0].toDouble();
        second = a[1].toDouble();
    }

    void flag(const char *key, bool &out)
    {
        if (!has(key))
            return;
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (v.isBool())
            out = v.toBool();
        else
            fault(key, QStringLiteral("%1 is not true or false.").arg(shown(v)));
    }

    // The keys that are not in known.
    QJsonObject rest(std::initializer_list<const char *> known) const
    {
        QJsonObject extra = m_object;
        for (const char *key : known)
            extra.remove(QLatin1String(key));
        return extra;
    }

private:
    // A short form of a value for a message: the JSON text, cut when long.
    static QString shown(const QJsonValue &v)
    {
        QString text;
        if (v.isString())
            text = QLatin1Char('"') + v.toString() + QLatin1Char('"');
        else if (v.isArray())
            text = QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
        else if (v.isObject())
            text = QStringLiteral("an object");
        else if (v.isBool())
            text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else
            text = QString::number(v.toDouble(), 'g', 15);
        return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
    }

    const QJsonObject &m_object;
    QString m_owner;
    QStringList &m_problems;
    bool m_ok = true;
};

} // namespace

SiteReadResult parseSite(const QByteArray &json)
{
    SiteReadResult result;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        result.problems << QStringLiteral("The site file is not valid JSON: %1 at character %2.")
                               .arg(error.errorString())
                               .arg(error.offset);
        return result;
    }
    if (!doc.isObject()) {
        result.problems << QStringLiteral("The site file does not hold a JSON object.");
        return result;
    }

    Site &site = result.site;
    const QJsonObject root = doc.object();
    KeyReader keys(root, QString(), result.problems);
    keys.text("name", site.name);
    keys.whole("tileSize", site.tileSize);
    keys.pair("cell", site.cellH, site.cellV);
    keys.pair("origin", site.originEasting, site.originNorthing);
    if (keys.whole("epsg", site.epsg) && keys.has("epsg") && site.epsg <= 0) {
        keys.fault("epsg", QStringLiteral("%1 is not a positive whole number.").arg(site.epsg));
        site.epsg = 0;
    }
    site.extra = keys.rest({"name", "tileSize", "cell", "origin", "epsg", "tiles"});

    const QJsonValue tiles = root.value(QLatin1String("tiles"));
    if (!tiles.isUndefined() && !tiles.isNull() && !tiles.isArray())
        keys.fault("tiles", QStringLiteral("not a list of tiles."));
    const QJsonArray list = tiles.toArray();
    std::vector<TileCheck> checks;
    for (int i = 0; i < list.size(); ++i) {
        SiteTile tile;
        const QString label = QStringLiteral("Tile %1").arg(i + 1);
        if (!list[i].isObject()) {
            result.problems << label + QStringLiteral(": not a JSON object.");
            site.tiles.push_back(tile);
            checks.push_back(TileCheck::None);
            continue;
        }
        const QJsonObject object = list[i].toObject();
        const QJsonValue file = object.value(QLatin1String("file"));
        tile.file = file.toString();
        KeyReader tileKeys(object,
                           tile.file.isEmpty() ? label : label + QStringLiteral(" (%1)").arg(tile.file),
                           result.problems);
        tileKeys.whole("slot", tile.slot);
        const bool rowRead = tileKeys.whole("row", tile.row, true);
        const bool columnRead = tileKeys.whole("column", tile.column, true);
        tileKeys.whole("rotate", tile.rotate);
        tileKeys.flag("mirror", tile.mirror);
        tileKeys.number("offset", tile.offset);
        tile.extra = tileKeys.rest({"file", "slot", "row", "column", "rotate", "mirror", "offset"});
        site.tiles.push_back(tile);
        checks.push_back(rowRead && columnRead ? TileCheck::All : TileCheck::NotPlace);
    }

    result.problems << siteProblems(site, checks);
    return result;
}

SiteReadResult readSiteFile(const QString &path)
{
    // Only a regular file of a site's size: a FIFO or an endless device is refused at once.
    QByteArray bytes;
    const AppError e = SafeFile::readAll(path, bytes, kMaxSiteFileBytes);
    if (e.isError()) {
        SiteReadResult result;
        result.problems << QStringLiteral("The site file %1 cannot be opened: %2.").arg(path, e.description);
        return result;
    }
    return parseSite(bytes);
}

QByteArray siteToJson(const Site &site)
{
    QJsonObject root = site.extra;
    root.insert(QLatin1String("name"), site.name);
    root.insert(QLatin1String("tileSize"), site.tileSize);
    root.insert(QLatin1String("cell"), QJsonArray{site.cellH, site.cellV});
    root.insert(QLatin1String("origin"), QJsonArray{site.originEasting, site.originNorthing});
    if (site.epsg > 0)
        root.insert(QLatin1String("epsg"), site.epsg);
    else
        root.remove(QLatin1String("epsg"));
    QJsonArray tiles;
    for (const SiteTile &t : site.tiles) {
        QJsonObject o = t.extra;
        o.insert(QLatin1String("file"), t.file);
        o.insert(QLatin1String("slot"), t.slot);
        o.insert(QLatin1String("row"), t.row);
        o.insert(QLatin1String("column"), t.column);
        o.insert(QLatin1String("rotate"), t.rotate);
        o.insert(QLatin1String("mirror"), t.mirror);
        o.insert(QLatin1String("offset"), t.offset);
        tiles.append(o);
    }
    root.insert(QLatin1String("tiles"), tiles);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool writeSiteFile(const QString &path, const Site &site, QString *error)
{
    const QStringList problems = siteProblems(site);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(QLatin1Char('\n'));
        return false;
    }
    const QString why = WriteGuard::refusal(path, WriteGuard::Writes::Site);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    QSaveFile file(path);
    const QByteArray json = siteToJson(site);
    if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The site file %1 cannot be written: %2.")
                         .arg(path, errorFromWrite(file).description);
        return false;
    }
    return true;
}
