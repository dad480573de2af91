#pragma once
// TWKADOQuery: the query of the base library. A catalogue query of the engine with the typed,
// default-returning field readers of WKDBFields.h as methods, and one decision of its own: when
// opening fails and the query belongs to a connection holder (TWKADOCom), the holder reconnects
// once and the query opens again.

#include "base/WKDBFields.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class TWKADOCom;

class TWKADOQuery : public fs::db::Query {
public:
    /// A query without holder and without connection.
    TWKADOQuery();

    /// The holder (not owned); nullptr for a query that was created by itself.
    TWKADOCom* ADOCom() const;
    /// Stores the holder; a holder binds the query to its connection, nullptr leaves the
    /// connection as it is.
    void setADOCom(TWKADOCom* Value);

    /// Opens the query. When that fails and a holder is set, the holder reconnects (ReConn) and the
    /// query opens once more; a second failure throws fs::db::Error. Without a holder the failure
    /// is swallowed and the query stays closed (its readers then give their defaults).
    void Open();

    // Readers by name: the WKDBFields.h reader of that type on this query.
    QString AsString(const QString& FieldName, const QString& DefValue);
    QString AsWideString(const QString& FieldName, const QString& DefValue);
    qint32 AsInteger(const QString& FieldName, qint32 DefValue);
    qint64 asInt64(const QString& FieldName, qint64 DefValue);
    quint16 asWord(const QString& FieldName, quint16 DefValue);
    double AsDouble(const QString& FieldName, double DefValue);
    float AsSingle(const QString& FieldName, float DefValue);
    bool AsBoolean(const QString& FieldName, bool DefValue);
    TDateTime AsDateTime(const QString& FieldName, TDateTime DefValue);
    TDateTime AsDate(const QString& FieldName, TDateTime DefValue);
    TDateTime AsTime(const QString& FieldName, TDateTime DefValue);
    QVariant AsVariant(const QString& FieldName);
    void AsPngImage(const QString& FieldName, std::unique_ptr<QImage>& Image);

    // Readers by field index: the default for an index outside 0 .. field count - 1, else the
    // reader by the name of the field at that index.
    QString AsString(int FieldIndex, const QString& DefValue);
    QString AsWideString(int FieldIndex, const QString& DefValue);
    qint32 AsInteger(int FieldIndex, qint32 DefValue);
    qint64 asInt64(int FieldIndex, qint64 DefValue);
    quint16 asWord(int FieldIndex, quint16 DefValue);
    double AsDouble(int FieldIndex, double DefValue);
    float AsSingle(int FieldIndex, float DefValue);
    bool AsBoolean(int FieldIndex, bool DefValue);
    TDateTime AsDateTime(int FieldIndex, TDateTime DefValue);
    TDateTime AsDate(int FieldIndex, TDateTime DefValue);
    TDateTime AsTime(int FieldIndex, TDateTime DefValue);
    /// An index outside the fields gives the empty text (not a null QVariant).
    QVariant AsVariant(int FieldIndex);
    void AsPngImage(int FieldIndex, std::unique_ptr<QImage>& Image);

    // Data := the reader of Data's type. The date-time forms are named apart, since TDateTime
    // is a double here.
    void GetValue(const QString& FieldName, QString& Data, const QString& DefValue);
    void GetValue(const QString& FieldName, qint32& Data, qint32 DefValue);
    void GetValue(const QString& FieldName, qint64& Data, qint64 DefValue);
    void GetValue(const QString& FieldName, quint16& Data, quint16 DefValue);
    void GetValue(const QString& FieldName, double& Data, double DefValue);
    void GetValue(const QString& FieldName, float& Data, float DefValue);
    void GetValue(const QString& FieldName, bool& Data, bool DefValue);
    void GetValue(const QString& FieldName, QVariant& Data);
    void GetValue(const QString& FieldName, std::unique_ptr<QImage>& Data);
    void GetDateTimeValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue);
    void GetDateValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue);
    void GetTimeValue(const QString& FieldName, TDateTime& Data, TDateTime DefValue);

    /// The default when the field is NULL or absent (EmptyField), else AsString (an empty text in
    /// the field comes back empty).
    QString AsNotEmptyString(const QString& FieldName, const QString& DefValue);
    QString AsNotEmptyString(int FieldIndex, const QString& DefValue);
    /// FieldIsNull on this query.
    bool EmptyField(const QString& FieldName);
    /// Whether the result has a field of that name (without regard to case; no prefix retry, no
    /// end-of-data test); false for an empty name.
    bool FieldExists(const QString& FieldName) const;
    /// QuoteForConnection with this query's connection.
    QString QuotedStr(const QString& Value) const;

    // Writers of the row being edited or appended: the WKDBFields.h writer of Data's type. An empty
    // text, and a number or date of 0 while AllowZero is false, write NULL instead; so does a null
    // picture. Booleans and variants are always written.
    bool Value(const QString& FieldName, const QString& Data);
    bool Value(const QString& FieldName, qint32 Data, bool AllowZero = false);
    bool Value(const QString& FieldName, qint64 Data, bool AllowZero = false);
    bool Value(const QString& FieldName, quint16 Data, bool AllowZero = false);
    bool Value(const QString& FieldName, double Data, bool AllowZero = false);
    bool Value(const QString& FieldName, float Data, bool AllowZero = false);
    bool Value(const QString& FieldName, bool Data);
    bool Value(const QString& FieldName, const QVariant& Data);
    bool Value(const QString& FieldName, const QImage* Data);
    bool Value(const QString& FieldName, const char* Data) = delete;
    bool ValueDateTime(const QString& FieldName, TDateTime Data, bool AllowZero = false);
    bool ValueDate(const QString& FieldName, TDateTime Data, bool AllowZero = false);
    bool ValueTime(const QString& FieldName, TDateTime Data, bool AllowZero = false);
    /// Writes NULL into the field (SetFieldNull). It does not clear the query.
    bool Clear(const QString& FieldName);
    /// For every field of this query, in field order: when Source has a field of that name, this
    /// field's value := Source's value.
    void CopyFields(TWKADOQuery* Source);

    /// Whether a row of Tab has Field equal to the value: runs "SELECT Field FROM Tab WHERE Field="
    /// + value text with Open. False when Tab or Field is empty (text forms: also for an empty
    /// value). Texts are quoted with QuotedStr, numbers written with "." as decimal point; the Boolean
    /// form compares with "<>0" or "=0".
    bool EntryExists(const QString& Tab, const QString& Field, const QString& Value);
    bool EntryExists(const QString& Tab, const QString& Field, qint32 Value);
    bool EntryExists(const QString& Tab, const QString& Field, qint64 Value);
    bool EntryExists(const QString& Tab, const QString& Field, quint16 Value);
    bool EntryExists(const QString& Tab, const QString& Field, double Value);
    bool EntryExists(const QString& Tab, const QString& Field, bool Value);
    bool EntryExists(const QString& Tab, const QString& Field, const char* Value) = delete;

    /// Stores a file in table "Pics" under the first free PicID counting from 1 (PicFile = the name
    /// without folder, PicData = the bytes); the new PicID, or 0 for an empty name or missing file.
    qint64 SaveFileToPics(const QString& FileName);
    /// Stream := the blob of the field (empty when the field is absent or NULL; no end-of-data test).
    void AsMemStream(const QString& FieldName, QByteArray& Stream);
    /// Writes Stream into the blob field when Stream is not empty and the field exists.
    void SaveMemStream(const QString& FieldName, const QByteArray& Stream);

private:
    int validIndex(int FieldIndex) const { return FieldIndex >= 0 && FieldIndex < fieldCount() ? FieldIndex : -1; }

    QPointer<TWKADOCom> fADOCom;
};
