// Times raster and point tiles in a site: a site of 100 tiles, ten of them GeoTIFFs of 0.5 m
// cells resampled to the site's 1 m cells through GDAL's warper, assembled whole; and a file
// of 100,000 points gridded into 256 x 256 cells by GDAL's gridding. The same work by GDAL's
// command-line tools, for comparison, is in the closing note of the change.
// Run: build/bench/bench_foreigntiles
#include "foreigntiles.h"
#include "gdalcontext.h"
#include "sitefile.h"
#include "sitefixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <gdal.h>
#include <ogr_srs_api.h>

#include <random>

namespace {
// Shared origin of the site, the GeoTIFFs and the points, so all of them fall in one frame.
constexpr double kEasting = 500000;
constexpr double kNorthing = 4001280;

// Writes a 256 by 256 single-band float raster of random readings between 80 and 120, in 0.5 m
// cells: 256 × 0.5 = 128 m per side. Returns false if the file cannot be created or any later step
// fails.
bool writeGeoTiff(const QString &path, double easting, double northing, unsigned seed)
{
    GdalContext gdal;
    const int n = 256;
    GDALDatasetH ds = GDALCreate(GDALGetDriverByName("GTiff"), QFile::encodeName(path).constData(), n, n, 1,
                                 GDT_Float32, nullptr);
    if (!ds)
        return false;
    // A given seed always gives the same readings, so each file is the same from run to run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> reading(80, 120);
    std::vector<float> values(std::size_t(n) * n);
    for (float &v : values)
        v = reading(random);
    // The top-left corner is at (easting, northing); the negative height makes rows run southward.
    double t[6] = {easting, 0.5, 0, northing, 0, -0.5};
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    // The && chain stops at the first failing call; the reference and the dataset are released
    // below in either case.
    const bool ok = OSRImportFromEPSG(srs, 32630) == OGRERR_NONE && GDALSetSpatialRef(ds, srs) == CE_None &&
                    GDALSetGeoTransform(ds, t) == CE_None &&
                    GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, n, n, values.data(), n, n,
                                 GDT_Float32, 0, 0) == CE_None;
    OSRDestroySpatialReference(srs);
    GDALClose(ds);
    return ok;
}

// 90 surveys of 128 x 128 and, in the ten places of the diagonal, a GeoTIFF each.
class ForeignSite
{
public:
    ForeignSite()
    {
        // Ten by ten places of 128 readings, seed 5; the lambda selects the places where row
        // equals column.
        sitefixtures::GeneratedSite g = sitefixtures::writeGeneratedSite(m_dir.path(), 10, 10, 128, 5u,
                                                                         [](int r, int c) { return r == c; });
        if (g.path.isEmpty())
            qFatal("cannot write the generated site");
        site = g.site;
        // The site's placement is set to the same origin and code as the GeoTIFFs, so their
        // transforms line up with the site's own tiles.
        site.georeference.epsg = 32630;
        site.georeference.originEasting = kEasting;
        site.georeference.originNorthing = kNorthing;
        // GeoTIFF k is offset 128 m east and 128 m south per step, for example k = 3 at 500384,
        // 4000896, one per diagonal place.
        for (int k = 0; k < 10; ++k) {
            const QString name = QStringLiteral("old%1.tif").arg(k);
            if (!writeGeoTiff(QDir(m_dir.path()).filePath(name), kEasting + k * 128, kNorthing - k * 128,
                              100u + k))
                qFatal("cannot write %s", qPrintable(name));
            // Raster tiles are appended after the generated ones and name only the file, which
            // assembly resolves against folder().
            SiteTile t;
            t.kind = SiteTile::Kind::Raster;
            t.file = name;
            site.tiles.push_back(t);
        }
    }

    QString folder() const { return m_dir.path(); }
    Site site;

private:
    // The temporary folder and all the files written into it are deleted when the site is
    // destroyed.
    QTemporaryDir m_dir;
};

// 100,000 points over 256 m by 256 m, in a CSV file.
class PointFile
{
public:
    PointFile()
    {
        // Seed 9 makes the same 100,000 points on every run.
        std::mt19937 random(9);
        std::uniform_real_distribution<double> along(0, 256);
        std::uniform_real_distribution<double> reading(-50, 50);
        QByteArray csv = "easting,northing,reading\n";
        for (int i = 0; i < 100000; ++i)
            csv += QByteArray::number(kEasting + along(random), 'f', 3) + ',' +
                   QByteArray::number(kNorthing - along(random), 'f', 3) + ',' +
                   QByteArray::number(reading(random), 'f', 3) + '\n';
        // The name must match the tile's file in BM_GridHundredThousandPoints; a short or failed
        // write stops the program.
        QFile f(QDir(m_dir.path()).filePath(QStringLiteral("cart.csv")));
        if (!f.open(QIODevice::WriteOnly) || f.write(csv) != csv.size())
            qFatal("cannot write the points");
    }
    QString folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void BM_SiteWithTenRasters(benchmark::State &state)
{
    // Static, so the files are written once for all runs and repetitions and last until the
    // program exits.
    static const ForeignSite s;
    const GdalTileReader reader;
    for (auto _ : state) {
        const SiteAssembly a = assembleSite(s.site, s.folder(), &reader);
        // Any assembly problem skips the run, reporting only the first.
        if (!a.problems.isEmpty())
            state.SkipWithError(qPrintable(a.problems.first()));
        benchmark::DoNotOptimize(a.raster.values().data());
    }
}
BENCHMARK(BM_SiteWithTenRasters)->Unit(benchmark::kMillisecond);

// arg 0: nearest within 1.5 m; 1: inverse distance squared within 1.5 m.
void BM_GridHundredThousandPoints(benchmark::State &state)
{
    static const PointFile points;
    Site site;
    site.georeference.epsg = 32630;
    site.georeference.originEasting = kEasting;
    site.georeference.originNorthing = kNorthing;
    SiteTile t;
    t.kind = SiteTile::Kind::Points;
    t.file = QStringLiteral("cart.csv");
    // The column names match the CSV header written by PointFile.
    t.columns = QJsonArray{"easting", "northing", "reading"};
    // Argument 0 grids by nearest point; any other value uses inverse distance.
    t.grid = state.range(0) == 0 ? QStringLiteral("nearest") : QStringLiteral("invdist");
    t.radius = 1.5;
    // The site holds only this tile, so the time is the gridding of the points alone.
    site.tiles = {t};
    const GdalTileReader reader;
    for (auto _ : state) {
        const SiteAssembly a = assembleSite(site, points.folder(), &reader);
        if (!a.problems.isEmpty())
            state.SkipWithError(qPrintable(a.problems.first()));
        benchmark::DoNotOptimize(a.raster.values().data());
    }
}
BENCHMARK(BM_GridHundredThousandPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
    // A core application is enough here, as nothing is drawn.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
