// Field writers of any dataset.
#include "base/WKDBFields.h"

#include "platform/db/DbError.h"

#include <QBuffer>

namespace {

using fs::db::ColumnType;
using fs::db::Query;

// Runs the write when the field exists; false only when the write throws.
template<typename Write>
bool writeField(TDataSet* ds, const QString& name, Write write)
{
    // A missing dataset gives false. A field that is not found writes nothing and still gives
    // true.
    if (!ds)
        return false;
    try {
        const int column = ds->fieldIndex(name);
        if (column >= 0)
            write(column);
        // Any exception from the lookup or from the write, including the ones thrown by the
        // writers below, is turned into false.
        return true;
    } catch (...) {
        return false;
    }
}

enum class DateTimePart { DateAndTime, Date, Time };

// Double and Currency columns receive the date-time number unchanged. Text and DateTime columns
// receive formatted text. Any other column type is left unchanged, and the result is still true.
bool setDateTime(TDataSet* ds, const QString& name, TDateTime value, DateTimePart part)
{
    return writeField(ds, name, [&](int column) {
        const ColumnType type = ds->fieldType(column);
        if (type == ColumnType::Double || type == ColumnType::Currency) {
            ds->setValue(column, value);
            return;
        }
        if (type != ColumnType::Text && type != ColumnType::DateTime)
            return;
        const auto p = fs::db::dateTimePartsOfNumber(value);
        // A number that splits into no date and time throws, which writeField turns into false.
        if (!p)
            throw fs::db::Error(QStringLiteral("Invalid date-time value"));
        QString text;
        switch (part) {
        case DateTimePart::DateAndTime:
            // The full value uses fs::db::formatStoredDateTime, the stored format that
            // dateTimeOfText tries first with parseStoredDateTime; the date-only and time-only
            // parts use fixed patterns.
            text = fs::db::formatStoredDateTime(p->date, p->time);
            break;
        case DateTimePart::Date:
            text = p->date.toString(QStringLiteral("yyyy-MM-dd"));
            break;
        case DateTimePart::Time:
            text = p->time.toString(QStringLiteral("HH:mm:ss"));
            break;
        }
        ds->setValue(column, text);
    });
}

} // namespace

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, const QString& Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, Value); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, qint32 Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, Value); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, qint64 Value)
{
    // Each overload converts to the type passed to setValue: qint64 to qlonglong, quint16 to int,
    // and float and long double to double. Long double loses any precision beyond double.
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, qlonglong(Value)); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, quint16 Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, int(Value)); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, double Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, Value); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, long double Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, double(Value)); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, float Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, double(Value)); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, bool Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, Value); });
}

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, const QVariant& Value)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setValue(c, Value); });
}

bool SetFieldNull(TDataSet* DataSet, const QString& FieldName)
{
    return writeField(DataSet, FieldName, [&](int c) { DataSet->setNull(c); });
}

bool SetFieldPng(TDataSet* DataSet, const QString& FieldName, const QImage* Image)
{
    return writeField(DataSet, FieldName, [&](int c) {
        // A null pointer or a null image stores NULL rather than failing.
        if (!Image || Image->isNull()) {
            DataSet->setNull(c);
            return;
        }
        QByteArray bytes;
        // The PNG is encoded into an in-memory buffer, and the bytes are stored as the field
        // value.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!Image->save(&buffer, "PNG"))
            throw fs::db::Error(QStringLiteral("The picture cannot be saved as PNG"));
        DataSet->setValue(c, bytes);
    });
}

bool SetFieldDateTime(TDataSet* DataSet, const QString& FieldName, TDateTime Value)
{
    return setDateTime(DataSet, FieldName, Value, DateTimePart::DateAndTime);
}

bool SetFieldDate(TDataSet* DataSet, const QString& FieldName, TDateTime Value)
{
    return setDateTime(DataSet, FieldName, Value, DateTimePart::Date);
}

bool SetFieldTime(TDataSet* DataSet, const QString& FieldName, TDateTime Value)
{
    return setDateTime(DataSet, FieldName, Value, DateTimePart::Time);
}
