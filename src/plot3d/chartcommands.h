#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>

// One step of building the chart: a method call, a numbered setting, an entry of an indexed
// setting or an array handed over whole. Numbers are those the plot has always used.
struct ChartSetting
{
    enum class Kind
    {
        Method,
        Value,
        Indexed,
        Array
    };
    enum class Width
    {
        None,
        Int16,
        Int32,
        Bool,
        Float,
        Text
    };

    Kind kind = Kind::Value;
    int number = 0;
    int index = 0; // Indexed only
    Width width = Width::None;
    QVariant value;      // Value and Indexed (the colour as quint32)
    QVector<float> data; // Array only
};

// Records the steps of a chart rebuild in order and answers read-backs the way the chart
// would: the last value written. Method 337 starts a new chart and forgets earlier values.
class ChartCommands
{
public:
    static constexpr int NewChart = 337;

    void callMethod(int number);
    void setInt16(int number, qint16 value) { set(number, ChartSetting::Width::Int16, value); }
    void setInt32(int number, qint32 value) { set(number, ChartSetting::Width::Int32, value); }
    void setBool(int number, bool value) { set(number, ChartSetting::Width::Bool, value); }
    void setFloat(int number, double value) { set(number, ChartSetting::Width::Float, value); }
    void setText(int number, const QString &value) { set(number, ChartSetting::Width::Text, value); }
    void setIndexed(int number, int index, quint32 colour);
    void setArray(int property, const QVector<float> &data);

    QVariant value(int number) const { return m_values.value(number); }
    quint32 indexed(int number, int index) const;

    const QList<ChartSetting> &settings() const { return m_settings; }

private:
    void set(int number, ChartSetting::Width width, const QVariant &value);

    QList<ChartSetting> m_settings;
    QHash<int, QVariant> m_values;
    QHash<qint64, quint32> m_indexed;
};
