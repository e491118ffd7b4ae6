#pragma once

// Survey files and generated sites for the site tests and benchmarks.
#include "site.h"
#include "sitefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace sitefixtures {

// Writes a survey text file, one line per V, readings as given (slot 1 form).
inline bool writeSurvey(const QString &path, const std::vector<std::vector<double>> &lines)
{
    QByteArray text;
    for (const auto &line : lines) {
        for (std::size_t h = 0; h < line.size(); ++h) {
            if (h)
                text += ',';
            text += QByteArray::number(line[h], 'g', 12);
        }
        text += "\r\n";
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// A field such as a survey finds: a level of 100, fine noise of +-0.02, a scatter of round
// features 15 higher, a few spikes and a few positions without reading. Site coordinates.
class GeneratedField
{
public:
    GeneratedField(int height, int width, unsigned seed) : m_width(width)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        m_values.resize(std::size_t(height) * std::size_t(width));
        for (double &x : m_values)
            x = 100.0 + (unit(random) - 0.5) * 0.04;
        const int features = width * height / 2000;
        for (int k = 0; k < features; ++k) {
            const int cr = int(unit(random) * height);
            const int cc = int(unit(random) * width);
            for (int r = std::max(0, cr - 4); r <= std::min(height - 1, cr + 4); ++r)
                for (int c = std::max(0, cc - 4); c <= std::min(width - 1, cc + 4); ++c)
                    if ((r - cr) * (r - cr) + (c - cc) * (c - cc) <= 16)
                        at(r, c) += 15.0;
        }
        for (int k = 0; k < features; ++k)
            at(int(unit(random) * height), int(unit(random) * width)) = 480.0;
        for (int k = 0; k < features; ++k)
            at(int(unit(random) * height), int(unit(random) * width)) = 0.0;
    }

    double &at(int row, int column)
    {
        return m_values[std::size_t(row) * std::size_t(m_width) + std::size_t(column)];
    }

private:
    int m_width;
    std::vector<double> m_values;
};

// A rows x columns site of n x n tiles in folder, written as "site.qvsite" with tile (r, c)
// in "r<r>c<c>.txt" (slot 1), cut from one generated field. Tile i's readings are raised by
// levels[i] (as if walked on another day); places for which skip is true get no tile.
struct GeneratedSite
{
    QString path;
    Site site;
    std::vector<double> levels;
};

inline GeneratedSite writeGeneratedSite(const QString &folder, int rows, int columns, int n, unsigned seed,
                                        const std::function<bool(int, int)> &skip = {})
{
    GeneratedSite g;
    g.path = QDir(folder).filePath(QStringLiteral("site.qvsite"));
    g.site.name = QStringLiteral("Generated");
    g.site.tileSize = n;
    GeneratedField field(rows * n, columns * n, seed);
    std::mt19937 random(seed + 1);
    std::uniform_real_distribution<double> level(-20.0, 20.0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (skip && skip(r, c))
                continue;
            SiteTile tile;
            tile.file = QStringLiteral("r%1c%2.txt").arg(r).arg(c);
            tile.slot = 1;
            tile.row = r;
            tile.column = c;
            const double raise = std::round(level(random) * 1000.0) / 1000.0;
            std::vector<std::vector<double>> lines(static_cast<std::size_t>(n),
                                                   std::vector<double>(static_cast<std::size_t>(n)));
            for (int v = 0; v < n; ++v)
                for (int h = 0; h < n; ++h) {
                    const double x = field.at(r * n + v, c * n + h);
                    lines[std::size_t(v)][std::size_t(h)] = x == 0.0 ? 0.0 : x + raise;
                }
            if (!writeSurvey(QDir(folder).filePath(tile.file), lines))
                return {};
            g.site.tiles.push_back(tile);
            g.levels.push_back(raise);
        }
    }
    QString error;
    if (!writeSiteFile(g.path, g.site, &error))
        return {};
    return g;
}

} // namespace sitefixtures
