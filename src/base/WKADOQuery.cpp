// TWKADOQuery: opening with one reconnect through the connection holder, and the typed field
// readers by name and by index that return a default for a missing or empty value.
#include "base/WKADOQuery.h"

#include "base/WKADOCom.h"
#include "platform/db/DbError.h"

TWKADOQuery::TWKADOQuery() = default;

TWKADOCom* TWKADOQuery::ADOCom() const
{
    return fADOCom.data();
}

void TWKADOQuery::setADOCom(TWKADOCom* Value)
{
    fADOCom = Value;
    if (Value)
        setConnection(Value->ADOConnection());
}

void TWKADOQuery::Open()
{
    try {
        open();
    } catch (const fs::db::Error&) {
        if (!fADOCom)
            return; // a query without holder stays closed; its readers give their defaults
        fADOCom->ReConn();
        open();
    }
}

QString TWKADOQuery::AsString(const QString& FieldName, const QString& DefValue)
{
    return FieldAsString(this, FieldName, DefValue);
}

QString TWKADOQuery::AsWideString(const QString& FieldName, const QString& DefValue)
{
    return FieldAsWideString(this, FieldName, DefValue);
}

qint32 TWKADOQuery::AsInteger(const QString& FieldName, qint32 DefValue)
{
    return FieldAsInteger(this, FieldName, DefValue);
}

qint64 TWKADOQuery::asInt64(const QString& FieldName, qint64 DefValue)
{
    return FieldAsInt64(this, FieldName, DefValue);
}

quint16 TWKADOQuery::asWord(const QString& FieldName, quint16 DefValue)
{
    return FieldAsWord(this, FieldName, DefValue);
}

double TWKADOQuery::AsDouble(const QString& FieldName, double DefValue)
{
    return FieldAsDouble(this, FieldName, DefValue);
}

float TWKADOQuery::AsSingle(const QString& FieldName, float DefValue)
{
    return FieldAsSingle(this, FieldName, DefValue);
}

bool TWKADOQuery::AsBoolean(const QString& FieldName, bool DefValue)
{
    return FieldAsBoolean(this, FieldName, DefValue);
}

TDateTime TWKADOQuery::AsDateTime(const QString& FieldName, TDateTime DefValue)
{
    return FieldAsDateTime(this, FieldName, DefValue);
}

TDateTime TWKADOQuery::AsDate(const QString& FieldName, TDateTime DefValue)
{
    return FieldAsDate(this, FieldName, DefValue);
}

TDateTime TWKADOQuery::AsTime(const QString& FieldName, TDateTime DefValue)
{
    return FieldAsTime(this, FieldName, DefValue);
}

QVariant TWKADOQuery::AsVariant(const QString& FieldName)
{
    return FieldAsVariant(this, FieldName);
}

void TWKADOQuery::AsPngImage(const QString& FieldName, std::unique_ptr<QImage>& Image)
{
    FieldAsPngImage(this, FieldName, Image);
}

// By index: the reader by the name of the field at that index.
#define WK_BY_INDEX(Type, Name)                                                                                        \
    Type TWKADOQuery::Name(int FieldIndex, Type DefValue)                                                              \
    {                                                                                                                  \
        const int i = validIndex(FieldIndex);                                                                          \
        return i < 0 ? DefValue : Name(fieldName(i), DefValue);                                                        \
    }

QString TWKADOQuery::AsString(int FieldIndex, const QString& DefValue)
{
    const int i = validIndex(FieldIndex);
    return i < 0 ? DefValue : AsString(fieldName(i), DefValue);
}

QString TWKADOQuery::AsWideString(int FieldIndex, const QString& DefValue)
{
    const int i = validIndex(FieldIndex);
    return i < 0 ? DefValue : AsWideString(fieldName(i), DefValue);
}

WK_BY_INDEX(qint32, AsInteger)
WK_BY_INDEX(qint64, asInt64)
WK_BY_INDEX(quint16, asWord)
WK_BY_INDEX(double, AsDouble)
WK_BY_INDEX(float, AsSingle)
WK_BY_INDEX(bool, AsBoolean)
WK_BY_INDEX(TDateTime, AsDateTime)
WK_BY_INDEX(TDateTime, AsDate)
WK_BY_INDEX(TDateTime, AsTime)
#undef WK_BY_INDEX

QVariant TWKADOQuery::AsVariant(int FieldIndex)
{
    const int i = validIndex(FieldIndex);
    return i < 0 ? QVariant(QString()) : AsVariant(fieldName(i));
}

void TWKADOQuery::AsPngImage(int FieldIndex, std::unique_ptr<QImage>& Image)
{
    const int i = validIndex(FieldIndex);
    if (i < 0) {
        Image.reset();
        return;
    }
    AsPngImage(fieldName(i), Image);
}

void TWKADOQuery::GetValue(const QString& FieldName, QString& Data, const QString& DefValue)
{
    Data = AsString(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, qint32& Data, qint32 DefValue)
{
    Data = AsInteger(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, qint64& Data, qint64 DefValue)
{
    Data = asInt64(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, quint16& Data, quint16 DefValue)
{
    Data = asWord(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, double& Data, double DefValue)
{
    Data = AsDouble(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, float& Data, float DefValue)
{
    Data = AsSingle(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, bool& Data, bool DefValue)
{
    Data = AsBoolean(FieldName, DefValue);
}

void TWKADOQuery::GetValue(const QString& FieldName, QVariant& Data)
{
    Data = AsVariant(FieldName);
}

void TWKADOQuery::GetValue(const QString& FieldName, std::unique_ptr<QImage>& Data)
{
    AsPngImage(FieldName, Data);
}

void TWKADOQuery::GetDateTimeValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue)
{
    Data = AsDateTime(FieldName, DefValue);
}

void TWKADOQuery::GetDateValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue)
{
    Data = AsDate(FieldName, DefValue);
}

void TWKADOQuery::GetTimeValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue)
{
    Data = AsTime(FieldName, DefValue);
}

QString TWKADOQuery::AsNotEmptyString(const QString& FieldName, const QString& DefValue)
{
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
    return !FieldName.isEmpty() && fieldIndex(FieldName) >= 0;
}

QString TWKADOQuery::QuotedStr(const QString& Value) const
{
    return QuoteForConnection(Value, connection());
}
