// The georeference side file reader on any bytes, written as the file into a folder in memory
// (tmpfs).
//
// Besides crashes and leaks it checks that a refused file leaves the georeference as it was
// and names the file, and that an accepted one written back reads back the same.
#include "fuzzsupport.h"
#include "georeferencefile.h"

#include <QFile>

#include <cstdint>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fuzz::fail("cannot write the scratch file");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = Fuzz::scratchFolder() + QStringLiteral("/survey.geo.txt");
    writeFile(path, QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));

    const Georeference before;
    Georeference geo;
    ReportHeader header;
    GeoreferenceFile file;
    const GeoreferenceFile::Status status = file.read(path, geo, &header);
    Fuzz::check(status != GeoreferenceFile::Status::Missing, "a file that is there counted as missing");
    if (status == GeoreferenceFile::Status::Refused) {
        Fuzz::check(geo == before, "a refused file changed the georeference");
        Fuzz::check(header == ReportHeader(), "a refused file changed the report's header");
        Fuzz::check(file.error().startsWith(path), "a refusal does not name the file");
        return 0;
    }
    Fuzz::check(geo.cellH > 0 && geo.cellV > 0, "a cell size of 0 or less accepted");

    // Number text keeps 15 digits: from the first writing on, the file must stay as it is.
    const QByteArray written = GeoreferenceFile::text(geo, header);
    writeFile(path, written);
    Georeference again;
    ReportHeader headerAgain;
    Fuzz::check(file.read(path, again, &headerAgain) == GeoreferenceFile::Status::Read,
                "a written side file is refused");
    Fuzz::check(GeoreferenceFile::text(again, headerAgain) == written, "a written side file reads back differently");
    return 0;
}
