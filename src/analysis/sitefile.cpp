/*
 * Reads site files from JSON and writes them back. parseSite accepts only valid JSON holding an
 * object with no repeated key in any object. It then reads the known keys through KeyReader, which
 * adds one message per fault and leaves defaults where a key is absent. Keys it does not know stay
 * in site.extra or tile.extra; readReportKeys, readBearing and readRecipe then take their own keys
 * out of site.extra, so only unknown keys remain there. siteToJson starts from those extras and
 * writes the known keys over them, so unknown keys survive a save. writeSiteFile refuses a site
 * with problems, or a path WriteGuard refuses, before anything is written.
 */
#include "sitefile.h"

#include "errorcodes.h"
#include "safefile.h"
#include "writeguard.h"

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <climits>
#include <cmath>

namespace {
// A site file of a laptop-sized site (some hundred thousand tiles).
constexpr qint64 kMaxSiteFileBytes = 64LL * 1024 * 1024;

// Reads the keys of one JSON object, reporting each fault with the owner's name and the key.
class KeyReader
{
public:
    // The object is held by reference, so it must outlive the reader; problems is the caller's
    // list and receives every fault.
    KeyReader(const QJsonObject &object, QString owner, QStringList &problems)
        : m_object(object), m_owner(std::move(owner)), m_problems(problems)
    {
    }

    // A key holding null counts as not given, so every reader leaves its output unchanged for it.
    bool has(const char *key) const
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    }

    // Without an owner the message starts "Key "x": …", with one it reads "Tile 3, key "x": …";
    // either way the reader is marked not ok.
    void fault(const char *key, const QString &what)
    {
        const QString name = QStringLiteral("key \"%1\"").arg(QLatin1String(key));
        m_problems << (m_owner.isEmpty() ? name.left(1).toUpper() + name.mid(1)
                                         : m_owner + QStringLiteral(", ") + name) +
                          QStringLiteral(": ") + what;
        m_ok = false;
    }

    bool ok() const { return m_ok; }

    // A value of the wrong type is reported and leaves out unchanged.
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
        // An absent key is a fault only when required; an absent optional key returns true, so
        // callers that must know whether it was given also call has().
        if (!has(key)) {
            if (required)
                fault(key, QStringLiteral("missing."));
            return !required;
        }
        const QJsonValue v = m_object.value(QLatin1String(key));
        const double d = v.toDouble();
        // JSON numbers arrive as doubles, so 2.5 fails the floor test and 3e9 fails the range
        // test; out is written only on success.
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
        // Infinite values are refused as well as non-numbers.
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
        // Both outputs change only when the value is exactly two JSON numbers.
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
        // Only true or false is taken; 0 or 1 is reported.
        if (v.isBool())
            out = v.toBool();
        else
            fault(key, QStringLiteral("%1 is not true or false.").arg(shown(v)));
    }

    // The keys that are not in known.
    QJsonObject rest(std::initializer_list<const char *> known) const
    {
        // A copy of the whole object with the known keys removed, whether or not they were read
        // without fault.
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
        // Long values are cut to 37 characters plus "...", e.g. a 50-character string in quotes
        // becomes 40 characters.
        return text.size() > 40 ? text.left(37) + QStringLiteral("...") : text;
    }

    const QJsonObject &m_object;
    QString m_owner;
    QStringList &m_problems;
    bool m_ok = true;
};

// The text of a JSON string literal starting at json[begin] (the opening quote); end is
// set past its closing quote. The text is known to be valid JSON.
QString stringLiteral(const QByteArray &json, qsizetype begin, qsizetype &end)
{
    qsizetype i = begin + 1;
    bool escaped = false;
    for (; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '\\' && !escaped)
            escaped = true;
        else if (c == '"' && !escaped)
            break;
        else
            escaped = false;
    }
    end = i + 1;
    const QByteArray literal = json.mid(begin, end - begin);
    // Without escapes the bytes between the quotes are the text; with them, the literal is wrapped
    // in an array so QJsonDocument decodes the escapes.
    if (!literal.contains('\\'))
        return QString::fromUtf8(literal.mid(1, literal.size() - 2));
    return QJsonDocument::fromJson('[' + literal + ']').array().at(0).toString();
}

// QJsonDocument keeps one of two equal keys of an object without a word; a site file that
// gives a key twice is ambiguous, so each such key is reported, with the tile it is in.
QStringList duplicateKeys(const QByteArray &json)
{
    // Each open object or array on the stack remembers its own keys, so equal keys in different
    // objects are not reported.
    struct Level
    {
        bool object = false;
        bool expectKey = false;
        QString key;     // the key under which this value sits in its parent object
        int element = 0; // arrays: the index of the current element
        QString owner;   // how messages name this object
        QSet<QString> keys;
    };
    QStringList problems;
    std::vector<Level> stack;
    QString lastKey;
    // Strings are consumed whole, so braces, brackets and commas inside them never change the
    // stack.
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '{' || c == '[') {
            Level level;
            level.object = c == '{';
            level.expectKey = level.object;
            if (!stack.empty()) {
                const Level &parent = stack.back();
                level.key = parent.object ? lastKey : QString();
                level.owner = parent.owner;
                // Tiles are named as the other messages name them.
                if (level.object && !parent.object && stack.size() == 2 &&
                    parent.key == QLatin1String("tiles"))
                    level.owner = QStringLiteral("Tile %1").arg(parent.element + 1);
            }
            stack.push_back(level);
        } else if (c == '}' || c == ']') {
            if (!stack.empty())
                stack.pop_back();
        } else if (c == ',') {
            if (!stack.empty()) {
                stack.back().expectKey = stack.back().object;
                ++stack.back().element;
            }
        } else if (c == '"') {
            qsizetype end = i;
            const QString text = stringLiteral(json, i, end);
            // end is past the closing quote, and the loop's ++i then lands on it.
            i = end - 1;
            if (!stack.empty() && stack.back().object && stack.back().expectKey) {
                Level &level = stack.back();
                level.expectKey = false;
                lastKey = text;
                if (level.keys.contains(text)) {
                    const QString name = QStringLiteral("key \"%1\"").arg(text);
                    problems << (level.owner.isEmpty() ? name.left(1).toUpper() + name.mid(1)
                                                       : level.owner + QStringLiteral(", ") + name) +
                                    QStringLiteral(": given twice in the same object; keep one.");
                } else {
                    level.keys.insert(text);
                }
            }
        }
    }
    return problems;
}

// The report's header fields and the readings' unit, taken out of the keys the rest of the
// reading left over.
void readReportKeys(Site &site, QStringList &problems)
{
    // Reads from site.extra with no owner, so its messages start "Key".
    KeyReader keys(site.extra, QString(), problems);
    keys.text("client", site.header.client);
    keys.text("surveyor", site.header.surveyor);
    keys.text("notes", site.header.notes);
    QString surveyed;
    keys.text("surveyed", surveyed);
    // An absent or empty "surveyed" leaves the date as it was.
    if (!surveyed.isEmpty()) {
        site.header.surveyed = QDate::fromString(surveyed, Qt::ISODate);
        if (!site.header.surveyed.isValid())
            keys.fault("surveyed", QStringLiteral("\"%1\" is not a date written YYYY-MM-DD.").arg(surveyed));
    }
    keys.text("unit", site.georeference.unit);
    // A unit outside readingUnits() is reported and cleared.
    if (!site.georeference.unit.isEmpty() && !readingUnits().contains(site.georeference.unit)) {
        keys.fault("unit", QStringLiteral("\"%1\" is not one of %2.").arg(site.georeference.unit, readingUnits().join(", ")));
        site.georeference.unit.clear();
    }
    // All five keys leave extra even when they held a fault, so a faulty value is not written back
    // on the next save.
    site.extra = keys.rest({"client", "surveyor", "notes", "surveyed", "unit"});
}

void writeReportKeys(const Site &site, QJsonObject &root)
{
    // An empty value removes the key, so a field cleared in the program does not come back from
    // the kept extra keys.
    auto put = [&](const char *key, const QString &value) {
        if (value.isEmpty())
            root.remove(QLatin1String(key));
        else
            root.insert(QLatin1String(key), value);
    };
    put("client", site.header.client);
    put("surveyor", site.header.surveyor);
    // An invalid date is written as empty text, which removes the key.
    put("surveyed", site.header.surveyed.isValid() ? site.header.surveyed.toString(Qt::ISODate) : QString());
    put("notes", site.header.notes);
    put("unit", site.georeference.unit);
}

} // namespace

namespace {
// The grid bearing, taken out of the keys kept for the next save: a number of degrees.
void readBearing(Site &site, QStringList &problems)
{
    // take() removes the key from extra, so siteToJson writes the bearing only through
    // writeBearing.
    const QJsonValue value = site.extra.take(QLatin1String("bearing"));
    if (value.isUndefined())
        return;
    // A null bearing is not undefined, so it is reported here, unlike a null recipe.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        problems << QStringLiteral("Key \"bearing\": not a number of degrees.");
    else
        site.georeference.bearing = value.toDouble();
}

// The site's recipe, taken out of the keys kept for the next save: a list of step texts.
void readRecipe(Site &site, QStringList &problems)
{
    const QJsonValue value = site.extra.take(QLatin1String("recipe"));
    if (value.isUndefined() || value.isNull())
        return;
    const QString key = QStringLiteral("Key \"recipe\"");
    if (!value.isArray()) {
        problems << key + QStringLiteral(": not a list of step texts.");
        return;
    }
    const QJsonArray list = value.toArray();
    // Too many steps refuses the whole recipe, leaving site.recipe unchanged.
    if (list.size() > Recipe::MaxSteps) {
        problems << key + QStringLiteral(": %1 steps; a recipe holds at most %2.")
                              .arg(list.size())
                              .arg(Recipe::MaxSteps);
        return;
    }
    Recipe recipe;
    for (int i = 0; i < list.size(); ++i) {
        QString why;
        // Each bad step is reported and skipped; the steps that parse are kept in their order.
        const std::optional<ProcessingStep> step =
            list[i].isString() ? ProcessingStep::parse(list[i].toString(), &why) : std::nullopt;
        if (!list[i].isString())
            why = QStringLiteral("not a step text");
        if (!step) {
            problems << key + QStringLiteral(", step %1: %2.").arg(i + 1).arg(why);
            continue;
        }
        recipe.append(*step);
    }
    site.recipe = recipe;
}

void writeRecipe(const Site &site, QJsonObject &root)
{
    // An empty recipe removes the key rather than writing an empty list.
    if (site.recipe.isEmpty()) {
        root.remove(QLatin1String("recipe"));
        return;
    }
    QJsonArray list;
    for (const ProcessingStep &step : site.recipe.steps())
        list.append(step.text());
    root.insert(QLatin1String("recipe"), list);
}

void writeBearing(const Site &site, QJsonObject &root)
{
    // A bearing of 0 is written as an absent key.
    if (site.georeference.bearing != 0)
        root.insert(QLatin1String("bearing"), site.georeference.bearing);
    else
        root.remove(QLatin1String("bearing"));
}
} // namespace

namespace {
// A raster or point tile: placed by its own coordinates, so without row, column, slot,
// rotation or mirror. The file's key tells which it is.
void readForeignTile(const QJsonObject &object, const QString &label, SiteTile &tile, QStringList &problems)
{
    // The caller comes here only when "raster" or "points" is present; "raster" decides when both
    // are there, and that case is also reported.
    const bool raster = object.contains(QLatin1String("raster"));
    tile.kind = raster ? SiteTile::Kind::Raster : SiteTile::Kind::Points;
    const char *fileKey = raster ? "raster" : "points";
    // A non-text value gives an empty name, and the label then carries no file.
    tile.file = object.value(QLatin1String(fileKey)).toString();
    KeyReader keys(object, tile.file.isEmpty() ? label : label + QStringLiteral(" (%1)").arg(tile.file),
                   problems);
    if (raster && object.contains(QLatin1String("points")))
        keys.fault("points", QStringLiteral("a tile is a raster or a file of points, not both."));
    // Each key that only survey tiles take is reported on its own.
    for (const char *key : {"file", "row", "column", "slot", "rotate", "mirror"})
        if (object.contains(QLatin1String(key)))
            keys.fault(key, QStringLiteral("a tile placed by its own coordinates takes no \"%1\".")
                                .arg(QLatin1String(key)));
    if (!object.value(QLatin1String(fileKey)).isString())
        keys.fault(fileKey, QStringLiteral("not a file name."));
    keys.number("offset", tile.offset);
    if (raster) {
        keys.text("resample", tile.resample);
        tile.extra = keys.rest({"raster", "resample", "offset"});
        return;
    }
    // "columns" must be an array; its contents are not checked here.
    const QJsonValue columns = object.value(QLatin1String("columns"));
    if (columns.isArray())
        tile.columns = columns.toArray();
    else
        keys.fault("columns", QStringLiteral("missing: give the easting, northing and reading columns."));
    keys.text("grid", tile.grid);
    keys.number("power", tile.power);
    keys.number("radius", tile.radius);
    tile.extra = keys.rest({"points", "columns", "grid", "power", "radius", "offset"});
}

QJsonObject foreignTileToJson(const SiteTile &t)
{
    // Starts from the tile's kept keys, so unknown keys are written back; the offset is written
    // only when non-zero.
    QJsonObject o = t.extra;
    if (t.kind == SiteTile::Kind::Raster) {
        o.insert(QLatin1String("raster"), t.file);
        o.insert(QLatin1String("resample"), t.resample);
    } else {
        o.insert(QLatin1String("points"), t.file);
        o.insert(QLatin1String("columns"), t.columns);
        o.insert(QLatin1String("grid"), t.grid);
        o.insert(QLatin1String("power"), t.power);
        o.insert(QLatin1String("radius"), t.radius);
    }
    if (t.offset != 0)
        o.insert(QLatin1String("offset"), t.offset);
    return o;
}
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

    // Any repeated key stops reading: the result holds only those problems and an empty site.
    result.problems = duplicateKeys(json);
    if (!result.problems.isEmpty())
        return result;

    Site &site = result.site;
    const QJsonObject root = doc.object();
    KeyReader keys(root, QString(), result.problems);
    keys.text("name", site.name);
    keys.whole("tileSize", site.tileSize);
    keys.pair("cell", site.georeference.cellH, site.georeference.cellV);
    keys.pair("origin", site.georeference.originEasting, site.georeference.originNorthing);
    // whole() also returns true when "epsg" is absent, so has() tells the given case apart; 0 or a
    // negative code is reported and reset to 0.
    if (keys.whole("epsg", site.georeference.epsg) && keys.has("epsg") && site.georeference.epsg <= 0) {
        keys.fault("epsg", QStringLiteral("%1 is not a positive whole number.").arg(site.georeference.epsg));
        site.georeference.epsg = 0;
    }
    // Unknown top-level keys go to extra before the three readers below take their own keys out of
    // it.
    site.extra = keys.rest({"name", "tileSize", "cell", "origin", "epsg", "tiles"});
    readReportKeys(site, result.problems);
    readBearing(site, result.problems);
    readRecipe(site, result.problems);

    const QJsonValue tiles = root.value(QLatin1String("tiles"));
    // A non-array "tiles" is reported, and toArray() then gives an empty list, so reading goes on
    // with no tiles.
    if (!tiles.isUndefined() && !tiles.isNull() && !tiles.isArray())
        keys.fault("tiles", QStringLiteral("not a list of tiles."));
    const QJsonArray list = tiles.toArray();
    // The tile count is checked before any tile is read, and an excess ends the reading.
    if (list.size() > Site::MaxTiles) {
        result.problems << tooManyTiles(std::size_t(list.size()));
        return result;
    }
    std::vector<TileCheck> checks;
    for (int i = 0; i < list.size(); ++i) {
        SiteTile tile;
        const QString label = QStringLiteral("Tile %1").arg(i + 1);
        if (!list[i].isObject()) {
            result.problems << label + QStringLiteral(": not a JSON object.");
            // A default tile is still pushed so tile positions match the file's list, with
            // TileCheck::None for it.
            site.tiles.push_back(tile);
            checks.push_back(TileCheck::None);
            continue;
        }
        const QJsonObject object = list[i].toObject();
        if (object.contains(QLatin1String("raster")) || object.contains(QLatin1String("points"))) {
            // Problems are counted before and after, so any fault while reading this tile gives
            // TileCheck::None.
            const int before = result.problems.size();
            readForeignTile(object, label, tile, result.problems);
            if (!root.contains(QLatin1String("origin")))
                result.problems << label + QStringLiteral(": a tile placed by its own coordinates needs the "
                                                          "site's \"epsg\" and \"origin\".");
            site.tiles.push_back(tile);
            checks.push_back(result.problems.size() == before ? TileCheck::All : TileCheck::None);
            continue;
        }
        const QJsonValue file = object.value(QLatin1String("file"));
        tile.file = file.toString();
        KeyReader tileKeys(object,
                           tile.file.isEmpty() ? label : label + QStringLiteral(" (%1)").arg(tile.file),
                           result.problems);
        // "slot", "rotate", "mirror" and "offset" are optional; "row" and "column" are required.
        tileKeys.whole("slot", tile.slot);
        const bool rowRead = tileKeys.whole("row", tile.row, true);
        const bool columnRead = tileKeys.whole("column", tile.column, true);
        tileKeys.whole("rotate", tile.rotate);
        tileKeys.flag("mirror", tile.mirror);
        tileKeys.number("offset", tile.offset);
        tile.extra = tileKeys.rest({"file", "slot", "row", "column", "rotate", "mirror", "offset"});
        site.tiles.push_back(tile);
        // A tile whose row or column could not be read is checked with NotPlace, everything else
        // with All.
        checks.push_back(rowRead && columnRead ? TileCheck::All : TileCheck::NotPlace);
    }

    // siteProblems gets one TileCheck per tile, in the same order as site.tiles.
    result.problems << siteProblems(site, checks);
    return result;
}

SiteReadResult readSiteFile(const QString &path)
{
    // Only a regular file of a site's size: a FIFO or an endless device is refused at once.
    QByteArray bytes;
    // The read is capped at kMaxSiteFileBytes; any failure gives an empty site with one message
    // naming the path.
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
    // Starts from the kept unknown keys; each known key then overwrites or removes its own entry.
    QJsonObject root = site.extra;
    root.insert(QLatin1String("name"), site.name);
    root.insert(QLatin1String("tileSize"), site.tileSize);
    root.insert(QLatin1String("cell"), QJsonArray{site.georeference.cellH, site.georeference.cellV});
    root.insert(QLatin1String("origin"), QJsonArray{site.georeference.originEasting, site.georeference.originNorthing});
    // epsg is written only when positive; otherwise any kept value is removed.
    if (site.georeference.epsg > 0)
        root.insert(QLatin1String("epsg"), site.georeference.epsg);
    else
        root.remove(QLatin1String("epsg"));
    writeReportKeys(site, root);
    writeBearing(site, root);
    writeRecipe(site, root);
    QJsonArray tiles;
    // The tile list is rebuilt from the site's tiles; each tile's unknown keys come back through
    // its extra.
    for (const SiteTile &t : site.tiles) {
        if (t.isForeign()) {
            tiles.append(foreignTileToJson(t));
            continue;
        }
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
    // The checks run in order: site problems, then WriteGuard, then the write; each failure
    // returns false, with the reason in error only when error is given.
    const QStringList problems = siteProblems(site);
    if (!problems.isEmpty()) {
        if (error)
            *error = problems.join(QLatin1Char('\n'));
        return false;
    }
    // A non-empty reason from WriteGuard means the path may not take a site file.
    const QString why = WriteGuard::refusal(path, WriteGuard::Writes::Site);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    const AppError failure = SafeFile::write(path, siteToJson(site));
    if (failure.isError()) {
        if (error)
            *error = QStringLiteral("The site file %1 cannot be written: %2.").arg(path, failure.description);
        return false;
    }
    return true;
}
