/*
 * Reads the first line of a point file as column names and guesses which columns hold the easting,
 * northing and reading. It then builds the options dialog for either a raster or a point file. The
 * constructor creates only the widgets of its kind, and tile() reads back only those, so the other
 * kind's null pointers are never reached. Columns travel as QJsonValues: a number counted from 1,
 * or a name.
 */
#include "foreigntiledialog.h"

#include "rangespinbox.h"
#include "safefile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <array>

QStringList pointFileHeader(const QString &path)
{
    QFile file;
    // A file that cannot be opened gives an empty header, as an empty first line does.
    if (SafeFile::openForReading(file, path).isError())
        return {};
    // A header longer than this is no header of a point file.
    const QString line = QString::fromUtf8(file.readLine(64 * 1024)).trimmed();
    if (line.isEmpty())
        return {};
    // Comma unless another separator occurs more often. For example, "a;b;c" has two semicolons
    // and no commas, so ';' wins. A tie keeps the earlier choice.
    QChar separator = QLatin1Char(',');
    for (const QChar c : {QLatin1Char(';'), QLatin1Char('\t')})
        if (line.count(c) > line.count(separator))
            separator = c;
    QStringList names;
    for (QString name : line.split(separator)) {
        name = name.trimmed();
        // Quotes are removed only when they close both ends; a lone '"' stays as it is.
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2);
        names << name;
    }
    return names;
}

QJsonArray guessPointColumns(const QStringList &header)
{
    // A header of numbers is the first point, not names.
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9.]+([eE][-+]?[0-9]+)?$"));
    // Fewer than three names, an empty name, or a number among them all mean no usable names. For
    // example, "512300.5,6200100.2,3.1" gives 1, 2, 3.
    bool named = header.size() >= 3;
    for (const QString &name : header)
        named = named && !name.isEmpty() && !number.match(name).hasMatch();
    if (!named)
        return QJsonArray{1, 2, 3};
    const std::array<QStringList, 2> words{QStringList{QStringLiteral("easting"), QStringLiteral("east"),
                                                       QStringLiteral("x"), QStringLiteral("e")},
                                           QStringList{QStringLiteral("northing"), QStringLiteral("north"),
                                                       QStringLiteral("y"), QStringLiteral("n")}};
    int found[2] = {-1, -1};
    // For each axis the words are tried in order, each across every column before the next.
    // One-letter words match a whole name only; longer ones also match inside a name. For
    // "Point,X,Y,Value" this gives X and Y.
    for (int k = 0; k < 2; ++k)
        for (const QString &word : words[std::size_t(k)]) {
            for (int i = 0; i < header.size() && found[k] < 0; ++i)
                if (header[i].compare(word, Qt::CaseInsensitive) == 0 ||
                    (word.size() > 1 && header[i].contains(word, Qt::CaseInsensitive)))
                    found[k] = i;
            if (found[k] >= 0)
                break;
        }
    // This includes one column taken for both axes, as "NorthEast" matching both "east" and
    // "north". Three names are certain here, because named required at least three.
    if (found[0] < 0 || found[1] < 0 || found[0] == found[1])
        return QJsonArray{header[0], header[1], header[2]};
    // The reading: the first other column that is not a point's number or name.
    static const QRegularExpression label(QStringLiteral("^(id|fid|no|nr|number|name|point|label)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // For "Point,X,Y,Value", "Point" matches label and is skipped, so the reading is "Value".
    int reading = -1;
    for (int i = 0; i < header.size() && reading < 0; ++i)
        if (i != found[0] && i != found[1] && !label.match(header[i]).hasMatch())
            reading = i;
    if (reading < 0)
        return QJsonArray{header[found[0]], header[found[1]], 3};
    return QJsonArray{header[found[0]], header[found[1]], header[reading]};
}

QJsonValue pointColumn(const QString &text)
{
    bool whole = false;
    // " 2 " gives 2. "0", a negative number or "Easting" stays text, since only whole numbers from
    // 1 count as numbers.
    const int n = text.trimmed().toInt(&whole);
    if (whole && n >= 1)
        return n;
    return text.trimmed();
}

ForeignTileDialog::ForeignTileDialog(SiteTile::Kind kind, const QString &file, const QStringList &header,
                                     double cell, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(QStringLiteral("foreignTileDialog"));
    const bool raster = kind == SiteTile::Kind::Raster;
    setWindowTitle(raster ? QStringLiteral("Add raster") : QStringLiteral("Add points"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        (raster ? QStringLiteral("%1 is placed by its own georeference and resampled to the site's cells.")
                : QStringLiteral("The points of %1 are gridded into the site's cells; their coordinates "
                                 "are read in the site's coordinate system."))
            .arg(QFileInfo(file).fileName()),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    const SiteTile defaults;
    if (raster) {
        m_resample = new QComboBox(this);
        m_resample->setObjectName(QStringLiteral("resampleBox"));
        m_resample->addItem(QStringLiteral("Nearest cell"), QStringLiteral("nearest"));
        m_resample->addItem(QStringLiteral("Bilinear"), QStringLiteral("bilinear"));
        m_resample->setToolTip(QStringLiteral("Nearest keeps every reading as it was; bilinear smooths a "
                                              "raster of cells larger than the site's"));
        form->addRow(QStringLiteral("Resampling"), m_resample);
    } else {
        const QJsonArray guess = guessPointColumns(header);
        const char *names[] = {"eastingColumn", "northingColumn", "readingColumn"};
        const QString labels[] = {QStringLiteral("Easting column"), QStringLiteral("Northing column"),
                                  QStringLiteral("Reading column")};
        for (int i = 0; i < 3; ++i) {
            auto *box = new QComboBox(this);
            box->setObjectName(QLatin1String(names[i]));
            box->setEditable(true);
            box->addItems(header);
            const QJsonValue g = guess.at(i);
            // The combo box is editable, so the guess is set as text, and tile() reads it back
            // through pointColumn.
            box->setCurrentText(g.isString() ? g.toString() : QString::number(g.toInt()));
            box->setToolTip(QStringLiteral("A column's name, or its number counted from 1"));
            m_columns[i] = box;
            form->addRow(labels[i], box);
        }
        m_grid = new QComboBox(this);
        m_grid->setObjectName(QStringLiteral("gridBox"));
        m_grid->addItem(QStringLiteral("Inverse distance"), QStringLiteral("invdist"));
        m_grid->addItem(QStringLiteral("Nearest point"), QStringLiteral("nearest"));
        form->addRow(QStringLiteral("Gridding"), m_grid);
        m_power = new RangeDoubleSpinBox(this);
        m_power->setObjectName(QStringLiteral("powerField"));
        m_power->setRange(0.1, 100);
        m_power->setDecimals(2);
        // The default power comes from a default-constructed SiteTile.
        m_power->setValue(defaults.power);
        form->addRow(QStringLiteral("Power"), m_power);
        m_radius = new RangeDoubleSpinBox(this);
        m_radius->setObjectName(QStringLiteral("radiusField"));
        m_radius->setRange(0, 1e6);
        m_radius->setDecimals(3);
        m_radius->setSpecialValueText(QStringLiteral("every point"));
        // A few cells: near enough to keep a gap between lines empty, far enough to fill a cell
        // between two points of a line.
        m_radius->setValue(cell > 0 ? 3 * cell : 0);
        m_radius->setToolTip(QStringLiteral("Points farther than this from a cell's centre take no part "
                                            "(in the site's units); 0 takes every point"));
        form->addRow(QStringLiteral("Search radius"), m_radius);
        // Power matters only for inverse distance. It starts enabled, because that is the first
        // item, and follows later changes.
        connect(m_grid, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
            m_power->setEnabled(m_grid->currentData().toString() == QLatin1String("invdist"));
        });
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SiteTile ForeignTileDialog::tile() const
{
    SiteTile t;
    t.kind = m_kind;
    if (m_kind == SiteTile::Kind::Raster) {
        // A raster tile carries only its kind and resampling; the point fields keep SiteTile's
        // defaults.
        t.resample = m_resample->currentData().toString();
        return t;
    }
    // Three columns in the order easting, northing, reading.
    for (QComboBox *box : m_columns)
        t.columns.append(pointColumn(box->currentText()));
    t.grid = m_grid->currentData().toString();
    t.power = m_power->value();
    t.radius = m_radius->value();
    return t;
}
