#pragma once
// Field readers and writers of any dataset, and the reader of the catalogue's data version
// (unit WKGlobals).
//
// Readers never fail: each takes a field name and a default and returns the default when the name
// is empty, the dataset is missing or at its end, the field is absent, NULL, or its value does not
// convert. The name is looked up without regard to letter case; a "Table.Field" name that is absent
// is tried once more as everything after its first ".". Only FieldAsPngImage throws (for a blob
// that is no readable picture).
//
// Writers set a field of the row being edited or appended (no prefix retry). They give true also
// when the field is absent and nothing was written, and false only when writing failed (the
// dataset is not being edited, the value does not fit the column).

#include "base/WKDBConn.h"
#include "platform/core/DateTime.h"
#include "platform/db/Query.h"

#include <QImage>
#include <QString>
#include <QVariant>
#include <memory>

using TDataSet = fs::db::Query;
using TDateTime = fs::TDateTime;

QString FieldAsString(TDataSet* DataSet, const QString& FieldName, const QString& DefValue);
QString FieldAsWideString(TDataSet* DataSet, const QString& FieldName, const QString& DefValue);
qint32 FieldAsInteger(TDataSet* DataSet, const QString& FieldName, qint32 DefValue);
qint64 FieldAsInt64(TDataSet* DataSet, const QString& FieldName, qint64 DefValue);
/// The low 16 bits of the field's 64-bit integer value.
quint16 FieldAsWord(TDataSet* DataSet, const QString& FieldName, quint16 DefValue);
double FieldAsDouble(TDataSet* DataSet, const QString& FieldName, double DefValue);
float FieldAsSingle(TDataSet* DataSet, const QString& FieldName, float DefValue);
/// Any non-zero number is true (Yes/No columns hold -1/0).
bool FieldAsBoolean(TDataSet* DataSet, const QString& FieldName, bool DefValue);
/// A Date/Time or number field gives its date-time number; a text is read as a date and time
/// ("2026-03-05 14:07:09", or the short date format in force with an optional time), cut to its
/// first 19 characters when it has 20 or more. A value that does not convert gives 0, not the
/// default; the default is for the cases above (absent, NULL, end of data).
TDateTime FieldAsDateTime(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue);
TDateTime FieldAsDate(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue);
/// As FieldAsDateTime, but a text is cut before its first "." first (dropping fractions of a
/// second); a text without "." becomes empty and gives 0.
TDateTime FieldAsTime(TDataSet* DataSet, const QString& FieldName, TDateTime DefValue);
/// The field's value of its natural type; a null QVariant stands for the default.
QVariant FieldAsVariant(TDataSet* DataSet, const QString& FieldName);
/// Frees the image passed in (so the default is always "no image"); a found, non-NULL blob is read
/// as a picture, which the caller then owns. Throws fs::db::Error for a blob that is no picture.
void FieldAsPngImage(TDataSet* DataSet, const QString& FieldName, std::unique_ptr<QImage>& Image);
/// True for an empty name, a missing dataset, an absent field (after the prefix retry) or no
/// current row; else the field's NULL state. The end-of-data flag is not looked at.
bool FieldIsNull(TDataSet* DataSet, const QString& FieldName);

bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, const QString& Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, qint32 Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, qint64 Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, quint16 Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, double Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, long double Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, float Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, bool Value);
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, const QVariant& Value);
/// A C string would silently pick the bool overload; write QStringLiteral or u"..."_s.
bool SetFieldValue(TDataSet* DataSet, const QString& FieldName, const char* Value) = delete;
bool SetFieldNull(TDataSet* DataSet, const QString& FieldName);
/// A null image writes NULL, otherwise the picture as PNG bytes.
bool SetFieldPng(TDataSet* DataSet, const QString& FieldName, const QImage* Image);
/// Text and Date/Time columns get "yyyy-MM-dd HH:mm:ss", floating-point columns the number, other
/// columns nothing (true).
bool SetFieldDateTime(TDataSet* DataSet, const QString& FieldName, TDateTime Value);
/// As SetFieldDateTime with the text "yyyy-MM-dd".
bool SetFieldDate(TDataSet* DataSet, const QString& FieldName, TDateTime Value);
/// As SetFieldDateTime with the text "HH:mm:ss".
bool SetFieldTime(TDataSet* DataSet, const QString& FieldName, TDateTime Value);

/// Version and Date of the row with the highest "OrderPos" of the table Conn.Table: both start
/// empty; the connection is opened with OpenDBConn when needed and closed again when it was
/// closed before. Engine errors (missing table, missing column "OrderPos") reach the caller.
void ReadVersionInfo(TADOConnection* Connection, const TDBConn& Conn, QString& Version, QString& Date,
                     const QString& VersField, const QString& DateField);
/// The same for one field.
void ReadVersionField(TADOConnection* Connection, const TDBConn& Conn, const QString& FieldName, QString& Value);
