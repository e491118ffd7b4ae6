#pragma once

#include "site.h"

#include <QDialog>
#include <QJsonArray>
#include <QStringList>

class QComboBox;
class QDoubleSpinBox;

// The names in the first line of a CSV file of points (comma, semicolon or tab between them);
// empty when it cannot be read.
QStringList pointFileHeader(const QString &path);
// The easting, northing and reading columns a header most likely holds, by name; by number
// (1, 2, 3) without a header that names them.
QJsonArray guessPointColumns(const QStringList &header);
// A column as typed: a number from 1 stays a number, anything else is a name.
QJsonValue pointColumn(const QString &text);

// The options step of "Add raster..." and "Add points...": how a raster is resampled to the
// site's cells; which columns of a point file hold the easting, northing and reading, and how
// the points are gridded (the radius in the site's units).
class ForeignTileDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForeignTileDialog)

public:
    // header: the point file's column names; cell: the site's larger cell size, from which
    // the search radius starts.
    ForeignTileDialog(SiteTile::Kind kind, const QString &file, const QStringList &header, double cell,
                      QWidget *parent = nullptr);

    // The tile as chosen (its file left to the caller).
    SiteTile tile() const;

private:
    SiteTile::Kind m_kind;
    QComboBox *m_resample = nullptr;
    QComboBox *m_columns[3] = {};
    QComboBox *m_grid = nullptr;
    QDoubleSpinBox *m_power = nullptr;
    QDoubleSpinBox *m_radius = nullptr;
};
