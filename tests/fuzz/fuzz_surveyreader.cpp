// The survey reader on any bytes, in slot 0 (unpacking) and slot 1.
//
// Input: two control bytes, then the file. Control byte 0: bit 0 is the slot, bits 1..7
// the most one read returns (0: whole 64 KiB pieces). Control byte 1: which read of the
// device fails once and is retried, as the user's Retry does (0: none).
//
// Besides crashes and leaks it checks that the file read in small pieces with a retried
// failure gives exactly what one plain read gives.
#include "choppydevice.h"
#include "fuzzsupport.h"
#include "surveygrid.h"
#include "surveyreader.h"

#include <QBuffer>

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

struct Outcome
{
    SurveyReader::Status status;
    int linesRead;
    QString overflowMessage;
};

// The reader is kept from one input to the next, as its open() starts afresh; a new reader
// per input would spend most of the time getting its 64 KiB piece from the allocator.
Outcome readThrough(SurveyReader &reader, QIODevice &device, bool retryOnce)
{
    SurveyReader::Status status = reader.open(&device);
    bool retried = false;
    for (;;) {
        if (status == SurveyReader::Status::Failed && retryOnce && !retried) {
            Fuzz::check(reader.error().code == DeviceIOError, "a failed read is not code 57");
            retried = true;
        } else if (status != SurveyReader::Status::Ok) {
            break;
        }
        status = reader.readNextLine();
    }
    reader.close();
    return {status, reader.linesRead(), reader.overflowMessage()};
}

// Bit for bit, in one go: a cell-by-cell walk would take most of the run's time.
bool sameGrid(const SurveyGrid &a, const SurveyGrid &b)
{
    static_assert(std::is_trivially_copyable_v<SurveyGrid>);
    return std::memcmp(&a, &b, sizeof(SurveyGrid)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int slot = data[0] & 1;
    const int maxRead = data[0] >> 1;
    const int failAtRead = data[1];
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    static SurveyGrid plainGrid;
    static SurveyGrid choppyGrid;
    static SurveyReader plainReaders[] = {{plainGrid, 0}, {plainGrid, 1}};
    static SurveyReader choppyReaders[] = {{choppyGrid, 0}, {choppyGrid, 1}};
    plainGrid.clear();
    choppyGrid.clear();

    QBuffer plainDevice;
    plainDevice.setData(bytes);
    plainDevice.open(QIODevice::ReadOnly);
    const Outcome plain = readThrough(plainReaders[slot], plainDevice, false);
    Fuzz::check(plain.status == SurveyReader::Status::Finished ||
                    plain.status == SurveyReader::Status::Overflow,
                "a read from memory neither finished nor overflowed");
    Fuzz::check(plain.linesRead >= 0 && plain.linesRead <= SurveyReader::MaxLines, "lines read out of range");
    Fuzz::check((plain.status == SurveyReader::Status::Overflow) == !plain.overflowMessage.isEmpty(),
                "an overflow without its message, or a message without an overflow");

    ChoppyDevice choppyDevice(bytes, maxRead, failAtRead);
    const Outcome choppy = readThrough(choppyReaders[slot], choppyDevice, true);
    Fuzz::check(choppy.status == plain.status, "reading in pieces ends differently");
    Fuzz::check(choppy.linesRead == plain.linesRead, "reading in pieces reads other lines");
    Fuzz::check(choppy.overflowMessage == plain.overflowMessage, "reading in pieces names another number");
    Fuzz::check(sameGrid(choppyGrid, plainGrid), "reading in pieces stores other readings");
    return 0;
}
