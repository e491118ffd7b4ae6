/*
 * Parses comma-separated survey text into grid rows, one line per readNextLine call, reading the
 * source unbuffered in 64 KiB chunks. Each field's leading number becomes a reading. In packed
 * mode (slot 0, no recipe beside the file) only the low 9 bits of the rounded value are kept. open
 * resets all state; readNextLine then returns Ok for each line until Finished, Failed or Overflow.
 * Overflow stores the partial row and closes the source.
 */
#include "surveyreader.h"

#include "numberconv.h"
#include "safefile.h"
#include "writeguard.h"

#include <cmath>
#include <cstdint>

namespace {
constexpr qint64 kChunkSize = 65536;

// In slot 0 a field packs the reading (low 9 bits) under a current code that must fit
// 16 bits, so the rounded value must lie within 512 * [-32768, 32768).
constexpr double kPackedUpper = 32768.0 * 512.0;  // 16,777,216 and above overflow
constexpr double kPackedLower = -32769.0 * 512.0; // -16,777,728 and below overflow
} // namespace

SurveyReader::SurveyReader(SurveyGrid &grid, int activeSlot)
    : m_grid(grid), m_activeSlot(activeSlot), m_packed(activeSlot == 0)
{
}

SurveyReader::~SurveyReader()
{
    close();
}

void SurveyReader::restart()
{
    close();
    // Resets every piece of parse state so that the same reader can be opened again, as a Retry
    // does after a failure.
    m_error = AppError{};
    m_overflowMessage.clear();
    m_linesRead = 0;
    m_chunkPos = m_chunkLen = 0;
    m_atEnd = false;
    m_fieldCount = 0;
    m_field.clear();
    m_lineStarted = m_skippingTail = m_skipLineFeed = false;
    // Resized only when needed, so repeated opens reuse the buffer.
    if (m_chunk.size() != kChunkSize)
        m_chunk.resize(kChunkSize);
}

SurveyReader::Status SurveyReader::open(const QString &path)
{
    restart();
    // A processed survey holds its readings as plain numbers whatever slot it is read in.
    m_packed = m_activeSlot == 0 && !WriteGuard::hasRecipeBeside(path);
    // Only a regular file: a FIFO without a writer or an endless device would hang the read.
    m_error = SafeFile::openForReading(m_file, path, QIODevice::Unbuffered);
    // On failure m_source stays null, so a later readNextLine returns Finished.
    if (m_error.isError())
        return Status::Failed;
    m_source = &m_file;
    return Status::Ok;
}

SurveyReader::Status SurveyReader::open(QIODevice *device)
{
    restart();
    m_packed = m_activeSlot == 0;
    if (!device || !device->isReadable()) {
        m_error = makeError(PathFileAccessError);
        return Status::Failed;
    }
    m_source = device;
    return Status::Ok;
}

void SurveyReader::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_source = nullptr;
}

bool SurveyReader::fillChunk()
{
    // A short read is not an end; only a read of 0 bytes sets m_atEnd, and a negative count is a
    // failure.
    const qint64 n = m_source->read(m_chunk.data(), kChunkSize);
    if (n < 0) {
        m_error = m_source == &m_file ? errorFromFile(m_file) : makeError(DeviceIOError);
        return false;
    }
    m_chunkPos = 0;
    m_chunkLen = n;
    m_atEnd = n == 0;
    return true;
}

SurveyReader::FieldResult SurveyReader::takeField(const char *begin, const char *end)
{
    // Text beyond FieldLimit characters is not looked at, the same cap that applies when a field
    // spans chunks.
    if (end - begin > FieldLimit)
        end = begin + FieldLimit;
    const LeadingNumber n = leadingNumber(begin, end);
    if (n.overflow) {
        m_overflowMessage = overflowText(numberLiteral(begin, end));
        return FieldResult::Overflow;
    }
    double reading = n.value;
    if (m_packed) {
        const double r = std::nearbyint(n.value); // halves go to the even neighbour
        // For example, r = 16,777,216 overflows while 16,777,215 passes; the message shows the
        // unrounded value.
        if (r >= kPackedUpper || r <= kPackedLower) {
            m_overflowMessage = overflowText(numberText(n.value));
            return FieldResult::Overflow;
        }
        // Keeps bits 0..8 of the two's-complement integer: 1000 gives 1000 & 511 = 488, and -1
        // gives 511.
        reading = double(std::int32_t(r) & 511);
    }
    m_row[std::size_t(m_fieldCount++)] = reading;
    // Once MaxFields fields are taken, LineFull makes the caller skip the rest of the line.
    return m_fieldCount == MaxFields ? FieldResult::LineFull : FieldResult::Stored;
}

void SurveyReader::storeRow()
{
    for (int h = 0; h < m_fieldCount; ++h)
        m_grid.set(m_linesRead, h, m_row[std::size_t(h)]);
}

SurveyReader::Status SurveyReader::overflow()
{
    // The fields taken before the overflowing one still reach row m_linesRead, which is not
    // advanced.
    storeRow();
    close();
    return Status::Overflow;
}

SurveyReader::Status SurveyReader::endLine()
{
    // The comma appended to every line ends its last field.
    if (!m_skippingTail &&
        takeField(m_field.constData(), m_field.constData() + m_field.size()) == FieldResult::Overflow)
        return overflow();
    // Only the first m_fieldCount positions of the row are written; the others keep what the grid
    // already held.
    storeRow();
    ++m_linesRead;
    m_fieldCount = 0;
    m_field.clear();
    m_lineStarted = m_skippingTail = false;
    return Status::Ok;
}

SurveyReader::Status SurveyReader::readNextLine()
{
    // At most MaxLines rows are read; any further call closes the source.
    if (m_linesRead >= MaxLines || !m_source) {
        close();
        return Status::Finished;
    }
    for (;;) {
        if (m_chunkPos == m_chunkLen) {
            if (m_atEnd) {
                // A final line without CR or LF is still ended, so its last field is taken.
                if (m_lineStarted)
                    return endLine(); // a last line without a line end
                close();
                return Status::Finished;
            }
            if (!fillChunk())
                return Status::Failed;
            continue;
        }

        const char *const data = m_chunk.constData();
        const char *p = data + m_chunkPos;
        const char *const end = data + m_chunkLen;
        // CR LF counts as one line end: an LF right after a CR is skipped, even at the start of
        // the next chunk.
        if (m_skipLineFeed) {
            m_skipLineFeed = false;
            if (*p == '\n') {
                ++m_chunkPos;
                continue;
            }
        }
        // Any byte, even a bare line end, starts a line, so an empty line becomes a row whose
        // single field reads 0.
        m_lineStarted = true;

        if (!m_skippingTail) {
            const char *fieldStart = p;
            while (p < end && *p != '\r' && *p != '\n') {
                if (*p != ',') {
                    ++p;
                    continue;
                }
                FieldResult result;
                // A field with nothing buffered is parsed straight from the chunk; otherwise its
                // head from an earlier chunk is first joined with this part, capped at FieldLimit.
                if (m_field.isEmpty()) {
                    result = takeField(fieldStart, p);
                } else {
                    m_field.append(fieldStart, qMin<qsizetype>(FieldLimit - m_field.size(), p - fieldStart));
                    result = takeField(m_field.constData(), m_field.constData() + m_field.size());
                    m_field.clear();
                }
                // The comma is consumed before an overflow return, so m_chunkPos points past it.
                fieldStart = ++p;
                if (result == FieldResult::Overflow) {
                    m_chunkPos = p - data;
                    return overflow();
                }
                if (result == FieldResult::LineFull) {
                    m_skippingTail = true;
                    break;
                }
            }
            if (!m_skippingTail) {
                // A field cut by the chunk's end waits for the rest of its text.
                const qsizetype room = FieldLimit - m_field.size();
                if (room > 0)
                    m_field.append(fieldStart, qMin<qsizetype>(room, p - fieldStart));
            }
        }
        if (m_skippingTail) {
            while (p < end && *p != '\r' && *p != '\n')
                ++p;
        }

        m_chunkPos = p - data;
        if (p < end) {
            // A CR is remembered so that an LF following it is not read as an empty line.
            m_skipLineFeed = *p == '\r';
            ++m_chunkPos;
            return endLine();
        }
    }
}

SurveyReader::Status SurveyReader::readAll(const QString &path)
{
    Status s = open(path);
    while (s == Status::Ok)
        s = readNextLine();
    close();
    return s;
}

QString SurveyReader::overflowText(const QString &valueText)
{
    return QStringLiteral("You have found a very large number of ") + valueText + QStringLiteral("\n\r\r") +
           QStringLiteral("Are you sure you are loading a true Brantmoor Quorvane file?") +
           QStringLiteral("\n\r") +
           QStringLiteral("These have values that are less than 65536 and are separated by commas.") +
           QStringLiteral("\n\r\r") + QStringLiteral("This file plot has been aborted") +
           QStringLiteral("\n\r\r") +
           QStringLiteral("You may examine the file via the View Data as Text button.");
}
