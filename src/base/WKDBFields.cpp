// Field readers of any dataset.
#include "base/WKDBFields.h"

#include "platform/core/FormatSettings.h"
#include "platform/db/DbError.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

using fs::db::Query;

// Column of a readable field, or -1 when the reader must give its default.
int readableField(TDataSet* ds, const QString& name)
{
    // An empty name, a missing dataset, end of data or no current row all make the reader return
    // its default.
    if (name.isEmpty() || !ds || ds->eof() || !ds->hasCurrentRow())
        return -1;
    const int column = ds->fieldIndex(name, Query::Lookup::TableFallback);
    // A NULL value counts as unreadable, so every reader gives its default for NULL.
    if (column < 0 || ds->isNull(column))
        return -1;
    return column;
}

// The field's value as Convert(column) gives it (an empty optional when it does not convert);
// DefValue when the field is not readable or does not convert.
template <typename T, typename ConvertFn>
T readField(TDataSet* ds, const QString& name, const T& DefValue, ConvertFn Convert)
{
    const int column = readableField(ds, name);
    if (column < 0)
        return DefValue;
    // The default is used both when the field cannot be read and when its value does not convert.
    return Convert(column).value_or(DefValue);
}

std::optional<TDateTime> dateTimeOfText(const QString& text)
{
    // Formats are tried in this order, and the first valid one wins: the stored format, the
    // locale's short date with long time, short date with "HH:mm", short date alone at midnight,
    // then a bare time on a fixed base date.
    if (const auto p = fs::db::parseStoredDateTime(text))
        return fs::db::dateTimeNumber(*p);
    // The locale formats are read at call time, so a change to the format settings affects later
    // reads.
    const fs::FormatSettings& fmt = fs::formatSettings();
    const QString t = text.trimmed();
    for (const QString& format : {fmt.shortDateFormat + QLatin1Char(' ') + fmt.longTimeFormat,
                                  fmt.shortDateFormat + QStringLiteral(" HH:mm")}) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return fs::db::dateTimeNumber({dt.date(), dt.time()});
    }
    const QDate d = QDate::fromString(t, fmt.shortDateFormat);
    if (d.isValid())
        return fs::db::dateTimeNumber({d, QTime(0, 0)});
    for (const char* format : {"HH:mm:ss", "HH:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return fs::db::dateTimeNumber({QDate(1899, 12, 30), time});
    }
    return std::nullopt;
}

// The field's value as a date-time number: numbers and Date/Time values as they are, texts read
// after `prepare` has shaped them; 0 when nothing converts.
template<typename Prepare>
TDateTime variantToDate(const QVariant& v, Prepare prepare)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Int:
        return v.toDouble();
    case QMetaType::Bool:
        // True gives -1.0 and false gives 0.0.
        return v.toBool() ? -1.0 : 0.0;
    case QMetaType::QDateTime:
        return fs::db::dateTimeNumber({v.toDateTime().date(), v.toDateTime().time()});
    case QMetaType::QString:
        // Text that parses as nothing gives 0, not the caller's default.
        return dateTimeOfText(prepare(v.toString())).value_or(0.0);
    default:
        return 0.0;
    }
}

QString cutTo19(const QString& s)
{
    // Only texts of 20 or more characters are cut; a 23-character text keeps its first 19.
    return s.size() >= 20 ? s.left(19) : s;
}

QString cutBeforePoint(const QString& s)
{
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    // A text without a point becomes empty and so converts to 0.
    return dot < 0 ? QString() : s.left(dot);
}

} // namespace

QString FieldAsString(TDataSet* DataSet, const QString& FieldName, const QString& DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) { return DataSet->toText(c); });
}

QString FieldAsWideString(TDataSet* DataSet, const QString& FieldName, const QString& DefValue)
{
    return FieldAsString(DataSet, FieldName, DefValue);
}

qint64 FieldAsInt64(TDataSet* DataSet, const QString& FieldName, qint64 DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) { return DataSet->toInt64(c); });
}

qint32 FieldAsInteger(TDataSet* DataSet, const QString& FieldName, qint32 DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) -> std::optional<qint32> {
        const auto v = DataSet->toInt64(c);
        // A value outside qint32 gives the default rather than wrapping: 3000000000 returns
        // DefValue.
        if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(*v);
    });
}

quint16 FieldAsWord(TDataSet* DataSet, const QString& FieldName, quint16 DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) -> std::optional<quint16> {
        const auto v = DataSet->toInt64(c);
        if (!v)
            return std::nullopt;
        // Only the low 16 bits are kept, so out-of-range values wrap: 65537 gives 1 and -1 gives
        // 65535.
        return quint16(quint64(*v) & 0xFFFFu);
    });
}

double FieldAsDouble(TDataSet* DataSet, const QString& FieldName, double DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) { return DataSet->toDouble(c); });
}

float FieldAsSingle(TDataSet* DataSet, const QString& FieldName, float DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) -> std::optional<float> {
        const auto v = DataSet->toDouble(c);
        // Infinite, NaN or values too large for float give the default; values in range lose
        // precision when narrowed to float.
        if (!v || !std::isfinite(*v) || std::fabs(*v) > double(FLT_MAX))
            return std::nullopt;
        return float(*v);
    });
}

bool FieldAsBoolean(TDataSet* DataSet, const QString& FieldName, bool DefValue)
{
    return readField(DataSet, FieldName, DefValue, [&](int c) { return DataSet->toBoolean(c); });
}

TDateTime FieldAsDateTime(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue)
{
    const int c = readableField(DataSet, FieldName);
    // DefValue applies only to an unreadable or NULL field; a value that does not convert gives 0.
    return c < 0 ? DefValue : variantToDate(DataSet->toVariant(c), cutTo19);
}

TDateTime FieldAsDate(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue)
{
    // The time part is kept and not stripped.
    return FieldAsDateTime(DataSet, FieldName, DefValue);
}

TDateTime FieldAsTime(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue)
{
    const int c = readableField(DataSet, FieldName);
    return c < 0 ? DefValue : variantToDate(DataSet->toVariant(c), cutBeforePoint);
}

QVariant FieldAsVariant(TDataSet* DataSet, const QString& FieldName)
{
    const int c = readableField(DataSet, FieldName);
    return c < 0 ? QVariant() : DataSet->toVariant(c);
}

void FieldAsPngImage(TDataSet* DataSet, const QString& FieldName, std::unique_ptr<QImage>& Image)
{
    Image.reset();
    const int c = readableField(DataSet, FieldName);
    if (c < 0)
        return;
    auto image = std::make_unique<QImage>();
    // A NULL or unreadable field leaves Image empty because of the reset above. Bytes that do not
    // load as PNG throw to the caller, with Image still empty.
    if (!image->loadFromData(DataSet->toBlob(c), "PNG"))
        throw fs::db::Error(QStringLiteral("The field %1 holds no readable PNG picture").arg(FieldName));
    Image = std::move(image);
}

bool FieldIsNull(TDataSet* DataSet, const QString& FieldName)
{
    if (FieldName.isEmpty() || !DataSet)
        return true;
    const int c = DataSet->fieldIndex(FieldName, Query::Lookup::TableFallback);
    // Unlike the readers, this test does not check end of data; a field that is not found or a
    // missing current row counts as NULL.
    if (c < 0 || !DataSet->hasCurrentRow())
        return true;
    return DataSet->isNull(c);
}
