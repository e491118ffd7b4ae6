/*
 * Every call appends one ChartSetting to an ordered list that keeps the whole rebuild. Values and
 * indexed colours also go into lookup tables, so read-backs return the last write. Calling method
 * NewChart empties those tables but leaves the list intact. Arrays are only recorded and cannot be
 * read back.
 */
#include "chartcommands.h"

namespace {
qint64 indexedKey(int number, int index)
{
    // The number fills the high 32 bits and the index the low ones. Casting the index to unsigned
    // keeps a negative index from spreading into the number; number 3 with index 2 gives
    // 0x0000000300000002.
    return (qint64(number) << 32) | quint32(index);
}
} // namespace

void ChartCommands::callMethod(int number)
{
    ChartSetting s;
    s.kind = ChartSetting::Kind::Method;
    s.number = number;
    m_settings.append(s);
    // Only the read-back tables are reset; the recorded steps before the new chart stay in the
    // list.
    if (number == NewChart) {
        m_values.clear();
        m_indexed.clear();
    }
}

void ChartCommands::set(int number, ChartSetting::Width width, const QVariant &value)
{
    ChartSetting s;
    s.kind = ChartSetting::Kind::Value;
    s.number = number;
    s.width = width;
    s.value = value;
    m_settings.append(s);
    m_values.insert(number, value);
}

void ChartCommands::setIndexed(int number, int index, quint32 colour)
{
    ChartSetting s;
    s.kind = ChartSetting::Kind::Indexed;
    s.number = number;
    s.index = index;
    s.width = ChartSetting::Width::Int32;
    s.value = colour;
    m_settings.append(s);
    m_indexed.insert(indexedKey(number, index), colour);
}

void ChartCommands::setArray(int property, const QVector<float> &data)
{
    ChartSetting s;
    s.kind = ChartSetting::Kind::Array;
    s.number = property;
    // Arrays are not put in the value table, so value(property) returns nothing for them.
    s.data = data;
    m_settings.append(s);
}

quint32 ChartCommands::indexed(int number, int index) const
{
    // An entry that was never set, or was cleared by NewChart, reads as colour 0.
    return m_indexed.value(indexedKey(number, index), 0u);
}
