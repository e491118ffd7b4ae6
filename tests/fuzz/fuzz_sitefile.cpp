// The site file reader on any bytes.
//
// Besides crashes, leaks and memory blow-ups (a site's size is bounded before anything is
// allocated) it checks that a site read without problems is written out as a file that reads
// back without problems and is written out the same again.
#include "fuzzsupport.h"
#include "sitefile.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const SiteReadResult read =
        parseSite(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!read.ok())
        return 0;
    Fuzz::check(read.site.tileSize >= 1 && read.site.tileSize <= 129,
                "a site accepted with a tile size out of range");

    const QByteArray json = siteToJson(read.site);
    const SiteReadResult again = parseSite(json);
    Fuzz::check(again.ok(), "a written site file has problems");
    Fuzz::check(again.site.tiles.size() == read.site.tiles.size(), "a written site file has other tiles");
    Fuzz::check(siteToJson(again.site) == json, "a written site file reads back differently");
    return 0;
}
