#pragma once

#include <QByteArray>

#include <functional>

// Streams as the instrument sends them: preamble, tag, the readings column by column
// (low 7 bits, then high 7 bits), then a trailer.
namespace StreamFixtures {

// A reading pattern that uses both bytes and differs from cell to cell.
inline int patternReading(int column, int row)
{
    return (column * 131 + row * 7 + 3) % 16384;
}

inline QByteArray surveyBytes(const std::function<int(int column, int row)> &reading = patternReading)
{
    QByteArray data;
    data.reserve(32768);
    for (int c = 0; c < 128; ++c)
        for (int r = 0; r < 128; ++r) {
            const int v = reading(c, r);
            data += char(v & 127);
            data += char((v >> 7) & 127);
        }
    return data;
}

inline QByteArray stream(int preamble, const QByteArray &tag, int trailer,
                         const std::function<int(int, int)> &reading = patternReading)
{
    return QByteArray(preamble, 'x') + tag + surveyBytes(reading) + QByteArray(trailer, '\x55');
}

} // namespace StreamFixtures
