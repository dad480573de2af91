// TWKADOQuery: opening with one reconnect through the connection holder, and the typed field
// readers by name and by index that return a default for a missing or empty value.
#include "base/WKADOQuery.h"

#include "base/WKADOCom.h"
#include "platform/db/DbError.h"

TWKADOQuery::TWKADOQuery() = default;

// fADOCom is a QPointer, so this returns nullptr once the holder has been destroyed.
TWKADOCom* TWKADOQuery::ADOCom() const
{
    return fADOCom.data();
}

void TWKADOQuery::setADOCom(TWKADOCom* Value)
{
    fADOCom = Value;
    // Only a non-null holder rebinds the connection, so clearing the holder leaves the query on
    // its current connection.
    if (Value)
        setConnection(Value->ADOConnection());
}

// Only fs::db::Error triggers the retry; any other exception passes straight through. There is
// exactly one retry, and an error from the second open propagates to the caller.
void TWKADOQuery::Open()
{
    try {
        open();
    } catch (const fs::db::Error&) {
        if (!fADOCom)
            return; // a query without holder stays closed; its readers give their defaults
        // ReConn must run before the second open, so that the retry uses a freshly opened
        // connection.
        fADOCom->ReConn();
        open();
    }
}

// The readers of one kind: by name the dataset reader FieldReader; by index the reader by the
// name of the field at that index, DefValue for an index outside the fields.
#define WK_READER(Type, DefType, Name, FieldReader)                                                                    \
    Type TWKADOQuery::Name(const QString& FieldName, DefType DefValue)                                                 \
    {                                                                                                                  \
        return FieldReader(this, FieldName, DefValue);                                                                 \
    }                                                                                                                  \
    Type TWKADOQuery::Name(int FieldIndex, DefType DefValue)                                                           \
    {                                                                                                                  \
        const int i = validIndex(FieldIndex);                                                                          \
        return i < 0 ? DefValue : Name(fieldName(i), DefValue);                                                        \
    }

// Each line expands to both forms. For example, with 3 fields, AsInteger(3, 7) or AsInteger(-1, 7)
// returns 7, while AsInteger(1, 7) reads the field named at index 1.
WK_READER(QString, const QString&, AsString, FieldAsString)
WK_READER(QString, const QString&, AsWideString, FieldAsWideString)
WK_READER(qint32, qint32, AsInteger, FieldAsInteger)
WK_READER(qint64, qint64, asInt64, FieldAsInt64)
WK_READER(quint16, quint16, asWord, FieldAsWord)
WK_READER(double, double, AsDouble, FieldAsDouble)
WK_READER(float, float, AsSingle, FieldAsSingle)
WK_READER(bool, bool, AsBoolean, FieldAsBoolean)
WK_READER(TDateTime, TDateTime, AsDateTime, FieldAsDateTime)
WK_READER(TDateTime, TDateTime, AsDate, FieldAsDate)
WK_READER(TDateTime, TDateTime, AsTime, FieldAsTime)
#undef WK_READER

QVariant TWKADOQuery::AsVariant(const QString& FieldName)
{
    return FieldAsVariant(this, FieldName);
}

void TWKADOQuery::AsPngImage(const QString& FieldName, std::unique_ptr<QImage>& Image)
{
    FieldAsPngImage(this, FieldName, Image);
}

QVariant TWKADOQuery::AsVariant(int FieldIndex)
{
    const int i = validIndex(FieldIndex);
    // An index outside the fields gives a QVariant holding an empty QString, so isNull() is false.
    return i < 0 ? QVariant(QString()) : AsVariant(fieldName(i));
}

void TWKADOQuery::AsPngImage(int FieldIndex, std::unique_ptr<QImage>& Image)
{
    const int i = validIndex(FieldIndex);
    if (i < 0) {
        // An index outside the fields leaves Image empty instead of keeping an earlier picture.
        Image.reset();
        return;
    }
    AsPngImage(fieldName(i), Image);
}

// The value of the field into Data through the reader of its kind.
#define WK_GET_VALUE(Getter, Type, DefType, Reader)                                                                    \
    void TWKADOQuery::Getter(const QString& FieldName, Type& Data, DefType DefValue)                                   \
    {                                                                                                                  \
        Data = Reader(FieldName, DefValue);                                                                            \
    }

// Each Get form only assigns the matching reader's result, defaults included, to Data.
WK_GET_VALUE(GetValue, QString, const QString&, AsString)
WK_GET_VALUE(GetValue, qint32, qint32, AsInteger)
WK_GET_VALUE(GetValue, qint64, qint64, asInt64)
WK_GET_VALUE(GetValue, quint16, quint16, asWord)
WK_GET_VALUE(GetValue, double, double, AsDouble)
WK_GET_VALUE(GetValue, float, float, AsSingle)
WK_GET_VALUE(GetValue, bool, bool, AsBoolean)
WK_GET_VALUE(GetDateTimeValue, TDateTime, TDateTime, AsDateTime)
WK_GET_VALUE(GetDateValue, TDateTime, TDateTime, AsDate)
WK_GET_VALUE(GetTimeValue, TDateTime, TDateTime, AsTime)
#undef WK_GET_VALUE

void TWKADOQuery::GetValue(const QString& FieldName, QVariant& Data)
{
    Data = AsVariant(FieldName);
}

void TWKADOQuery::GetValue(const QString& FieldName, std::unique_ptr<QImage>& Data)
{
    AsPngImage(FieldName, Data);
}

QString TWKADOQuery::AsNotEmptyString(const QString& FieldName, const QString& DefValue)
{
    // EmptyField is tested first, so AsString is read only for a field that is present and not
    // NULL.
    return EmptyField(FieldName) ? DefValue : AsString(FieldName, DefValue);
}

QString TWKADOQuery::AsNotEmptyString(int FieldIndex, const QString& DefValue)
{
    const int i = validIndex(FieldIndex);
    return i < 0 ? DefValue : AsNotEmptyString(fieldName(i), DefValue);
}

bool TWKADOQuery::EmptyField(const QString& FieldName)
{
    return FieldIsNull(this, FieldName);
}

bool TWKADOQuery::FieldExists(const QString& FieldName) const
{
    // The empty-name test short-circuits, so fieldIndex is never asked about an empty name.
    return !FieldName.isEmpty() && fieldIndex(FieldName) >= 0;
}

QString TWKADOQuery::QuotedStr(const QString& Value) const
{
    // The quoting follows whatever connection this query is bound to, for example the holder's
    // connection after setADOCom.
    return QuoteForConnection(Value, connection());
}
