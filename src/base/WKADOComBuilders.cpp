// TWKADOCom: SQL builders, table copies and file operations. Nothing in the program calls them.
#include "base/WKADOCom.h"
#include "base/WKADOScopes.h"

#include "platform/core/FloatText.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"

#include <QFileInfo>

namespace {

// Copies every field of the source's current row into the target field of the same name, except
// the fields that `skip` names.
template<typename Skip>
void copyColumns(TWKADOQuery& target, TWKADOQuery& source, Skip skip)
{
    // Fields are matched by name through target.fieldIndex, so the two queries may list their
    // columns in different orders. A source field that the target lacks (index below 0) is passed
    // over without an error, and the skip test runs before the lookup.
    for (int s = 0; s < source.fieldCount(); ++s) {
        const QString& name = source.fieldName(s);
        if (skip(name))
            continue;
        const int t = target.fieldIndex(name);
        if (t >= 0)
            target.setValue(t, source.toVariant(s));
    }
}

// An empty where gives the bare SELECT. For example, selectAll("Orders", "Id=3") yields "SELECT *
// FROM Orders WHERE Id=3", and selectAll("Orders") yields "SELECT * FROM Orders".
QString selectAll(const QString& tab, const QString& where = QString())
{
    return QStringLiteral("SELECT * FROM ") + tab + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

// Every comparison of a field or table name with a caller's name goes through here, so "KeyField"
// and "KEYFIELD" count as the same name.
bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Each statement runs on its own query taken from a TWKQueryScope on this holder, so the query
// lives only as long as this call. The qint64 from execSql is returned unchanged, and
// RemoveDuplicates passes it on as its own result.
qint64 TWKADOCom::runStatement(const QString& sql)
{
    TWKQueryScope queries(*this);
    TWKADOQuery& q = queries.Add();
    q.setSql(sql);
    return q.execSql();
}

// The target query is opened before the source. Then, for each source row, a target row is
// appended, fill sets its fields and the row is posted. Callers open the target on a filtered
// SELECT whose column set receives the appended rows. It returns true whenever the loop completes;
// errors can only leave as exceptions from the queries.
bool TWKADOCom::copyRows(const QString& sourceSql, const QString& targetSql,
                         const std::function<void(TWKADOQuery& target, TWKADOQuery& source)>& fill)
{
    TWKQueryScope queries(*this);
    TWKADOQuery* target = &queries.Open(targetSql);
    TWKADOQuery* source = &queries.Open(sourceSql);
    // An empty source appends nothing and still yields true.
    for (source->first(); !source->eof(); source->next()) {
        target->append();
        fill(*target, *source);
        target->post();
    }
    return true;
}

// valueText goes into the SQL exactly as given, so callers quote or format it first. A null
// WhereStr means no WHERE clause, so every row is updated. A non-null but empty WhereStr is
// refused. For example, T, F, "'x'" and "Id=1" give "UPDATE T SET F = 'x' WHERE Id=1".
bool TWKADOCom::updateWith(const QString& Tab, const QString& Field, const QString& valueText,
                           const QString* WhereStr)
{
    if (Tab.isEmpty() || Field.isEmpty() || (WhereStr && WhereStr->isEmpty()))
        return false;
    // Both names are checked before the SQL is built, so a misspelt table or field returns false
    // instead of executing.
    if (!TableExists(Tab) || !FieldExists(Tab, Field))
        return false;
    QString sql = QStringLiteral("UPDATE ") + Tab + QStringLiteral(" SET ") + Field + QStringLiteral(" = ") + valueText;
    if (WhereStr)
        sql += QStringLiteral(" WHERE ") + *WhereStr;
    // The count from runStatement is not used; reaching this point means the statement ran.
    runStatement(sql);
    return true;
}

namespace {

// Asks for '.' as the decimal point, which SQL number literals need whatever the locale.
QString numberText(double v)
{
    return fs::floatToStr(v, QLatin1Char('.'));
}

} // namespace

// The overloads with WhereStr pass its address, so an empty WhereStr makes updateWith return
// false. Empty text is written as NULL, and any other text goes through QuotedStr.
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, const QString& Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, Value.isEmpty() ? QStringLiteral("NULL") : QuotedStr(Value), &WhereStr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, qint32 Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, QString::number(Value), &WhereStr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, qint64 Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, QString::number(Value), &WhereStr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, quint16 Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, QString::number(Value), &WhereStr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, double Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, numberText(Value), &WhereStr);
}
// Booleans are written as the literals 1 and 0.
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, bool Value, const QString& WhereStr)
{
    return updateWith(Tab, Field, Value ? QStringLiteral("1") : QStringLiteral("0"), &WhereStr);
}
// The overloads without WhereStr pass nullptr, so they update every row of Tab.
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, const QString& Value)
{
    return updateWith(Tab, Field, Value.isEmpty() ? QStringLiteral("NULL") : QuotedStr(Value), nullptr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, qint32 Value)
{
    return updateWith(Tab, Field, QString::number(Value), nullptr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, qint64 Value)
{
    return updateWith(Tab, Field, QString::number(Value), nullptr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, quint16 Value)
{
    return updateWith(Tab, Field, QString::number(Value), nullptr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, double Value)
{
    return updateWith(Tab, Field, numberText(Value), nullptr);
}
bool TWKADOCom::UpdateData(const QString& Tab, const QString& Field, bool Value)
{
    return updateWith(Tab, Field, Value ? QStringLiteral("1") : QStringLiteral("0"), nullptr);
}

// An empty WhereString is refused, so this never deletes every row; ClearTable is the call that
// empties a table.
void TWKADOCom::DeleteData(const QString& Tab, const QString& WhereString)
{
    if (Tab.isEmpty() || WhereString.isEmpty() || !TableExists(Tab))
        return;
    runStatement(QStringLiteral("DELETE FROM ") + Tab + QStringLiteral(" WHERE ") + WhereString);
}

// Has no separate empty-name test; TableExists alone decides.
void TWKADOCom::ClearTable(const QString& Tab)
{
    if (!TableExists(Tab))
        return;
    runStatement(QStringLiteral("DELETE FROM ") + Tab);
}

// Duplicates the rows of Tab that match WhereStr inside the same table. Each copy gets KeyField =
// NewKey and every other column from its source row.
bool TWKADOCom::CopyData(const QString& Tab, const QString& KeyField, const QString& NewKey, const QString& WhereStr,
                         bool RemoveBefore)
{
    if (Tab.isEmpty() || KeyField.isEmpty() || NewKey.isEmpty() || WhereStr.isEmpty())
        return false;
    if (!TableExists(Tab) || !FieldExists(Tab, KeyField))
        return false;
    // MustBeQuoted decides whether the key is quoted, so the same NewKey text serves both text and
    // numeric key columns. For example, "42" on a numeric column gives the condition KeyField=42.
    const QString key = MustBeQuoted(Tab, KeyField) ? QuotedStr(NewKey) : NewKey;
    const QString keyCondition = KeyField + QLatin1Char('=') + key;
    // Deleting the rows that already carry the new key first means that repeating the copy does
    // not pile up duplicates.
    if (RemoveBefore)
        runStatement(QStringLiteral("DELETE FROM ") + Tab + QStringLiteral(" WHERE ") + keyCondition);
    // The target is opened on the new-key condition, so it holds only rows with the new key.
    return copyRows(selectAll(Tab, WhereStr), selectAll(Tab, keyCondition),
                    [&](TWKADOQuery& target, TWKADOQuery& source) {
                        // The key is set first, and copyColumns then skips KeyField, so the
                        // source's old key cannot overwrite it.
                        SetFieldValue(&target, KeyField, NewKey);
                        copyColumns(target, source, [&](const QString& n) { return sameName(n, KeyField); });
                    });
}

// Each FieldValues entry reads "Name=Value". For example, {"A=1","B=x"} gives names A and B,
// values "1" and "x", and a condition such as A=1 AND B='x' when B must be quoted.
bool TWKADOCom::CopyData(const QString& Tab, const QStringList& FieldValues, const QString& WhereStr,
                         bool RemoveBefore)
{
    if (Tab.isEmpty() || WhereStr.isEmpty() || FieldValues.isEmpty())
        return false;
    if (!TableExists(Tab) || !FieldsExists(Tab, FieldValues, true))
        return false;
    QStringList names, values, conditions;
    for (const QString& pair : FieldValues) {
        // The split is at the first '=', so a value may itself contain '='. An entry without '='
        // becomes a name with an empty value.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        const QString value = eq < 0 ? QString() : pair.mid(eq + 1);
        names.append(name);
        values.append(value);
        conditions.append(name + QLatin1Char('=') + (MustBeQuoted(Tab, name) ? QuotedStr(value) : value));
    }
    const QString keyCondition = conditions.join(QStringLiteral(" AND "));
    if (RemoveBefore)
        runStatement(QStringLiteral("DELETE FROM ") + Tab + QStringLiteral(" WHERE ") + keyCondition);
    return copyRows(selectAll(Tab, WhereStr), selectAll(Tab, keyCondition),
                    [&](TWKADOQuery& target, TWKADOQuery& source) {
                        for (qsizetype i = 0; i < names.size(); ++i)
                            SetFieldValue(&target, names[i], values[i]);
                        // The skip test ignores case, so every listed field keeps the value just
                        // written rather than the source's.
                        copyColumns(target, source, [&](const QString& n) { return names.contains(n, Qt::CaseInsensitive); });
                    });
}

// keyText is the SQL form of the key used in the DELETE and SELECT conditions. keyValue is the
// value written into each target row. The public overloads derive both from one NewKey. A source
// field is skipped when it is KeyField or when its name occurs in the IgnoreFields text, with case
// ignored.
bool TWKADOCom::copyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                           const QString& keyText, const QVariant& keyValue, const QString& WhereStr,
                           const QString* IgnoreFields, bool RemoveBefore)
{
    if (SourceTab.isEmpty() || TargetTab.isEmpty() || KeyField.isEmpty() || WhereStr.isEmpty())
        return false;
    // The key field is checked only in the target table; copyColumns skips it on the source side
    // by name.
    if (!TableExists(SourceTab) || !TableExists(TargetTab) || !FieldExists(TargetTab, KeyField))
        return false;
    const QString keyCondition = KeyField + QLatin1Char('=') + keyText;
    if (RemoveBefore)
        runStatement(QStringLiteral("DELETE FROM ") + TargetTab + QStringLiteral(" WHERE ") + keyCondition);
    return copyRows(selectAll(SourceTab, WhereStr), selectAll(TargetTab, keyCondition),
                    [&](TWKADOQuery& target, TWKADOQuery& source) {
                        SetFieldValue(&target, KeyField, keyValue);
                        copyColumns(target, source, [&](const QString& n) {
                            return sameName(n, KeyField) ||
                                (IgnoreFields && IgnoreFields->contains(n, Qt::CaseInsensitive));
                        });
                    });
}

bool TWKADOCom::CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                           const QString& NewKey, const QString& WhereStr, bool RemoveBefore)
{
    // An empty text key is refused. Text keys are always passed through QuotedStr for the
    // condition, without asking MustBeQuoted.
    if (NewKey.isEmpty())
        return false;
    return copyDataTo(SourceTab, TargetTab, KeyField, QuotedStr(NewKey), NewKey, WhereStr, nullptr, RemoveBefore);
}

// The integer form writes the number unquoted and has no empty test, so 0 is an acceptable key.
bool TWKADOCom::CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField, qint32 NewKey,
                           const QString& WhereStr, bool RemoveBefore)
{
    return copyDataTo(SourceTab, TargetTab, KeyField, QString::number(NewKey), NewKey, WhereStr, nullptr,
                      RemoveBefore);
}

bool TWKADOCom::CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                           const QString& NewKey, const QString& WhereStr, const QString& IgnoreFields,
                           bool RemoveBefore)
{
    if (NewKey.isEmpty())
        return false;
    return copyDataTo(SourceTab, TargetTab, KeyField, QuotedStr(NewKey), NewKey, WhereStr, &IgnoreFields,
                      RemoveBefore);
}

bool TWKADOCom::CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField, qint32 NewKey,
                           const QString& WhereStr, const QString& IgnoreFields, bool RemoveBefore)
{
    return copyDataTo(SourceTab, TargetTab, KeyField, QString::number(NewKey), NewKey, WhereStr, &IgnoreFields,
                      RemoveBefore);
}

// A table cannot be its own target; the name comparison ignores case. The target is opened with
// the same WhereStr, so that condition must also be valid against TargetTab's columns. Every
// column with the same name is copied.
bool TWKADOCom::MoveData(const QString& SourceTab, const QString& TargetTab, const QString& WhereStr)
{
    if (SourceTab.isEmpty() || TargetTab.isEmpty() || sameName(SourceTab, TargetTab) || WhereStr.isEmpty())
        return false;
    if (!TableExists(SourceTab) || !TableExists(TargetTab))
        return false;
    return copyRows(selectAll(SourceTab, WhereStr), selectAll(TargetTab, WhereStr),
                    [](TWKADOQuery& target, TWKADOQuery& source) {
                        copyColumns(target, source, [](const QString&) { return false; });
                    });
}

// Copies table Tab from this holder into the table of the same name behind TargetCOM. Without
// KeyField, the target is emptied and refilled. With KeyField, rows whose key matches are updated,
// new keys are appended, and target rows whose key is gone from the source are removed. Both
// connection scopes must report IsOpen, or it returns false.
bool TWKADOCom::CopyTable(const QString& Tab, TWKADOCom* TargetCOM, const QString& KeyField)
{
    if (Tab.isEmpty() || !TargetCOM)
        return false;
    const TWKConnScope here(*this);
    const TWKConnScope there(*TargetCOM);
    if (!here.IsOpen() || !there.IsOpen() || !TableExists(Tab))
        return false;
    TWKQueryScope sourceQueries(*this);
    TWKQueryScope targetQueries(*TargetCOM);
    if (KeyField.isEmpty()) {
        // The target is emptied before it is opened, so its query starts without rows and every
        // source row is appended.
        TargetCOM->runStatement(QStringLiteral("DELETE FROM ") + Tab);
        TWKADOQuery* target = &targetQueries.Open(selectAll(Tab));
        TWKADOQuery* source = &sourceQueries.Open(selectAll(Tab));
        for (source->first(); !source->eof(); source->next()) {
            target->append();
            copyColumns(*target, *source, [](const QString&) { return false; });
            target->post();
        }
        return true;
    }
    // The same ordered SQL is used on both sides, so both result sets are sorted by the key.
    const QString sql = selectAll(Tab) + QStringLiteral(" ORDER BY ") + KeyField;
    TWKADOQuery* source = &sourceQueries.Open(sql);
    TWKADOQuery* target = &targetQueries.Open(sql);
    const int sourceKey = source->fieldIndex(KeyField);
    // A key field missing from the source throws rather than returning false.
    if (sourceKey < 0)
        throw fs::db::Error(QStringLiteral("Field not found: %1").arg(KeyField));
    for (source->first(); !source->eof(); source->next()) {
        const QVariant key = source->toVariant(sourceKey);
        // When locate finds the key, that target row is edited in place. Otherwise a new row is
        // appended and given the key, since copyColumns skips KeyField.
        if (target->locate(KeyField, key)) {
            target->edit();
        } else {
            target->append();
            SetFieldValue(target, KeyField, key);
        }
        copyColumns(*target, *source, [&](const QString& n) { return sameName(n, KeyField); });
        target->post();
    }
    // Rows whose key the source lacks go.
    const int targetKey = target->fieldIndex(KeyField);
    // The second pass walks the target. After remove the loop does not call next, so the row the
    // cursor lands on is tested in the next turn. The loop stops when the target has no rows left.
    target->first();
    while (!target->eof()) {
        if (!source->locate(KeyField, target->toVariant(targetKey))) {
            target->remove();
            if (target->recordCount() == 0)
                break;
        } else {
            target->next();
        }
    }
    return true;
}

// Uses the table name stored in FDBConn.Table.
bool TWKADOCom::CopyTable(TWKADOCom* TargetCOM, const QString& KeyField)
{
    return CopyTable(FDBConn.Table, TargetCOM, KeyField);
}

// WhereStr filters both the source SELECT and the target SELECT. With RemoveBefore and an empty
// WhereStr, the whole target table is emptied before the copy.
bool TWKADOCom::CopyTablePartial(const QString& SourceTab, const QString& TargetTab, const QString& WhereStr,
                                 bool RemoveBefore)
{
    if (SourceTab.isEmpty() || TargetTab.isEmpty())
        return false;
    const TWKConnScope here(*this);
    if (!here.IsOpen() || !TableExists(SourceTab) || !TableExists(TargetTab))
        return false;
    if (RemoveBefore)
        runStatement(QStringLiteral("DELETE FROM ") + TargetTab +
                     (WhereStr.isEmpty() ? QString() : QStringLiteral(" WHERE ") + WhereStr));
    return copyRows(selectAll(SourceTab, WhereStr), selectAll(TargetTab, WhereStr),
                    [](TWKADOQuery& target, TWKADOQuery& source) {
                        copyColumns(target, source, [](const QString&) { return false; });
                    });
}

// Fields and Values are pasted into the SQL as they are. For example, T, "A,B" and "1,'x'" give
// "INSERT INTO T (A,B) VALUES (1,'x')".
bool TWKADOCom::InsertInto(const QString& Tab, const QString& Fields, const QString& Values)
{
    if (Tab.isEmpty() || Fields.isEmpty() || Values.isEmpty() || !TableExists(Tab))
        return false;
    runStatement(QStringLiteral("INSERT INTO ") + Tab + QStringLiteral(" (") + Fields + QStringLiteral(") VALUES (") +
                 Values + QLatin1Char(')'));
    return true;
}

// Fields and Values pair up by position, so their sizes must match. The TOP 1 SELECT only supplies
// the column layout for append. A field the table lacks throws before post, so that row is never
// posted.
bool TWKADOCom::InsertInto(const QString& Tab, const QStringList& Fields, const QVariantList& Values)
{
    if (Fields.isEmpty() || Fields.size() != Values.size() || !TableExists(Tab))
        return false;
    TWKQueryScope queries(*this);
    TWKADOQuery* q = &queries.Open(QStringLiteral("SELECT TOP 1 * FROM ") + Tab);
    q->append();
    for (qsizetype i = 0; i < Fields.size(); ++i) {
        const int c = q->fieldIndex(Fields[i]);
        if (c < 0)
            throw fs::db::Error(QStringLiteral("Field not found: %1").arg(Fields[i]));
        q->setValue(c, Values[i]);
    }
    q->post();
    return true;
}

// Blank names are dropped. Rows are grouped by the named fields, and ROW_NUMBER numbers each group
// from 1 in no set order (ORDER BY (SELECT NULL)). Rows ranked above 1 are deleted, so one row of
// each group stays. For example, three rows equal on A and B lose two. It returns 0 when there is
// nothing to do.
int TWKADOCom::RemoveDuplicates(const QString& Tab, const QStringList& Fields)
{
    QStringList names;
    for (const QString& f : Fields)
        if (!f.isEmpty())
            names.append(f);
    if (Tab.isEmpty() || names.isEmpty())
        return 0;
    const TWKConnScope here(*this);
    if (!here.IsOpen() || !TableExists(Tab))
        return 0;
    return int(runStatement(QStringLiteral("DELETE T FROM (SELECT *, DupRank = ROW_NUMBER() OVER ( PARTITION BY ") +
                            names.join(QLatin1Char(',')) + QStringLiteral(" ORDER BY (SELECT NULL)") +
                            QStringLiteral(")") + QStringLiteral(" FROM ") + Tab +
                            QStringLiteral(") AS T WHERE DupRank >1")));
}

bool TWKADOCom::CreateNewMDB()
{
    return false;
}

// Returns at once for an SQL Server provider. Otherwise it closes the connection before compacting
// the file, so the file is not held open during the compaction. It reconnects only if it was
// connected before.
void TWKADOCom::CompressAndRepair()
{
    if (fs::db::providerKind(FDBConn.Provider) == fs::db::ProviderKind::SqlServer)
        return;
    const bool wasConnected = Connected();
    StopConn(dcsNew);
    // Source and Catalog are concatenated directly, so Source must already end with a path
    // separator.
    const QString file = FDBConn.Source + FDBConn.Catalog;
    if (QFileInfo(file).isFile()) {
        try {
            // An exception from the compaction is caught here, so the reconnect below still runs.
            CompactAccessDB(file, FDBConn.Provider, FDBConn.Password);
        } catch (...) {
        }
    }
    if (wasConnected)
        StartConn();
}
