// TWKADOQuery: writers, field copies, the entry test and the picture store.
#include "base/WKADOQuery.h"

#include "platform/core/FloatText.h"
#include "platform/core/Tolerance.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Exact comparison with no tolerance: only a true 0.0 counts as zero, so a value such as 1e-12 is
// written as it stands.
bool isZero(double x)
{
    return fs::exactlyEqual(x, 0.0);
}

} // namespace

bool TWKADOQuery::Value(const QString& FieldName, const QString& Data)
{
    // An empty text is stored as NULL, not as an empty string; a text of one blank is not empty
    // and is written as it stands.
    return Data.isEmpty() ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, qint32 Data, bool AllowZero)
{
    // With AllowZero false a 0 means "no value": Value("Qty", 0, false) writes NULL, while
    // Value("Qty", 0, true) writes 0. The 64-bit, 16-bit, double and float overloads below keep
    // the same rule.
    return Data == 0 && !AllowZero ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, qint64 Data, bool AllowZero)
{
    return Data == 0 && !AllowZero ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, quint16 Data, bool AllowZero)
{
    return Data == 0 && !AllowZero ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, double Data, bool AllowZero)
{
    return isZero(Data) && !AllowZero ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, float Data, bool AllowZero)
{
    // The float is widened to double only for the zero test; the float itself is what goes to
    // SetFieldValue.
    return isZero(double(Data)) && !AllowZero ? Clear(FieldName) : SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, bool Data)
{
    // A boolean has no empty case: false is written as a value and never as NULL.
    return SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, const QVariant& Data)
{
    return SetFieldValue(this, FieldName, Data);
}

bool TWKADOQuery::Value(const QString& FieldName, const QImage* Data)
{
    // A null pointer and an image with no pixels both clear the field; any other image goes
    // through SetFieldPng.
    return !Data || Data->isNull() ? Clear(FieldName) : SetFieldPng(this, FieldName, Data);
}

bool TWKADOQuery::ValueDateTime(const QString& FieldName, TDateTime Data, bool AllowZero)
{
    // A TDateTime of 0 is taken as "no date" and cleared unless AllowZero is set; ValueDate and
    // ValueTime below test the same way and differ only in the setter they call.
    return isZero(Data) && !AllowZero ? Clear(FieldName) : SetFieldDateTime(this, FieldName, Data);
}

bool TWKADOQuery::ValueDate(const QString& FieldName, TDateTime Data, bool AllowZero)
{
    return isZero(Data) && !AllowZero ? Clear(FieldName) : SetFieldDate(this, FieldName, Data);
}

bool TWKADOQuery::ValueTime(const QString& FieldName, TDateTime Data, bool AllowZero)
{
    return isZero(Data) && !AllowZero ? Clear(FieldName) : SetFieldTime(this, FieldName, Data);
}

bool TWKADOQuery::Clear(const QString& FieldName)
{
    return SetFieldNull(this, FieldName);
}

void TWKADOQuery::CopyFields(TWKADOQuery* Source)
{
    if (!Source)
        return;
    // Fields are paired by name, not by position: a field of this query that the source lacks
    // keeps its value, and source fields absent here are ignored.
    for (int c = 0; c < fieldCount(); ++c) {
        const int s = Source->fieldIndex(fieldName(c));
        // When the source has no current row, each matched field is set to a null QVariant instead
        // of being read.
        if (s >= 0)
            setValue(c, Source->hasCurrentRow() ? Source->toVariant(s) : QVariant());
    }
}

namespace {

// For table T, field F and condition "=5" the text is "SELECT F FROM T WHERE F=5"; table and field
// names go in unquoted.
QString entrySql(const QString& Tab, const QString& Field, const QString& condition)
{
    return QStringLiteral("SELECT ") + Field + QStringLiteral(" FROM ") + Tab + QStringLiteral(" WHERE ") + Field +
        condition;
}

} // namespace

bool TWKADOQuery::EntryExists(const QString& Tab, const QString& Field, const QString& Value)
{
    // An empty text value counts as absent without any query being run.
    if (Tab.isEmpty() || Field.isEmpty() || Value.isEmpty())
        return false;
    // setSql replaces whatever statement this query held, and the close below leaves it closed, so
    // a result still open on this query is lost.
    setSql(entrySql(Tab, Field, QLatin1Char('=') + QuotedStr(Value)));
    Open();
    // A match needs the open to have succeeded and at least one row in the result.
    const bool found = isOpen() && !eof();
    close();
    return found;
}

#define WK_ENTRY_EXISTS(Type, Text)                                                                                    \
    bool TWKADOQuery::EntryExists(const QString& Tab, const QString& Field, Type Value)                                \
    {                                                                                                                  \
        if (Tab.isEmpty() || Field.isEmpty())                                                                          \
            return false;                                                                                              \
        setSql(entrySql(Tab, Field, Text));                                                                            \
        Open();                                                                                                        \
        const bool found = isOpen() && !eof();                                                                         \
        close();                                                                                                       \
        return found;                                                                                                  \
    }

// Each line expands to one overload; only the text of the comparison differs between them.
WK_ENTRY_EXISTS(qint32, QLatin1Char('=') + QString::number(Value))
WK_ENTRY_EXISTS(qint64, QLatin1Char('=') + QString::number(Value))
WK_ENTRY_EXISTS(quint16, QLatin1Char('=') + QString::number(Value))
WK_ENTRY_EXISTS(double, QLatin1Char('=') + fs::floatToStr(Value, QLatin1Char('.')))
WK_ENTRY_EXISTS(bool, Value ? QStringLiteral("<>0") : QStringLiteral("=0"))
#undef WK_ENTRY_EXISTS

qint64 TWKADOQuery::SaveFileToPics(const QString& FileName)
{
    // Returns 0 without error for an empty name or a path that is not a regular file; 0 is never a
    // picture ID, since the search below starts at 1.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile())
        return 0;
    QFile file(FileName);
    // A file that exists but cannot be opened throws instead of returning 0.
    if (!file.open(QIODevice::ReadOnly))
        throw fs::db::Error(QStringLiteral("Cannot read file %1").arg(FileName));
    const QByteArray data = file.readAll();

    setSql(QStringLiteral("SELECT DISTINCT PicID FROM Pics ORDER By PicID"));
    Open();
    qint64 id = 1;
    // Walks the sorted distinct IDs while they equal 1, 2, 3 and so on to find the lowest free
    // one: with IDs 1, 2, 4 the loop stops at 4 with id 3; with an empty table id stays 1. A null
    // PicID reads as 0 and ends the walk.
    for (; !eof() && asInt64(QStringLiteral("PicID"), 0) == id; next())
        ++id;
    close();

    // The whole table is opened only so that one row can be appended to it.
    setSql(QStringLiteral("SELECT * FROM Pics"));
    Open();
    append();
    auto set = [this](const QString& name, const QVariant& value) {
        const int c = fieldIndex(name);
        // A missing field throws before post is reached, so the appended row is not posted.
        if (c < 0)
            throw fs::db::Error(QStringLiteral("Field not found: %1").arg(name));
        setValue(c, value);
    };
    set(QStringLiteral("PicID"), QVariant(qlonglong(id)));
    set(QStringLiteral("PicFile"), QFileInfo(FileName).fileName());
    set(QStringLiteral("PicData"), QVariant(data));
    // post writes the new row; the ID found above is what the caller gets.
    post();
    close();
    return id;
}

void TWKADOQuery::AsMemStream(const QString& FieldName, QByteArray& Stream)
{
    // Cleared first, so a missing field, no current row or a NULL value all leave Stream empty.
    Stream.clear();
    const int c = fieldIndex(FieldName);
    if (c >= 0 && hasCurrentRow() && !isNull(c))
        Stream = toBlob(c);
}

void TWKADOQuery::SaveMemStream(const QString& FieldName, const QByteArray& Stream)
{
    const int c = fieldIndex(FieldName);
    // An empty stream or an unknown field leaves the field untouched, unlike the Value writers,
    // which write NULL for empty data.
    if (!Stream.isEmpty() && c >= 0)
        setValue(c, Stream);
}
