#pragma once
// TWKADOCom: the connection holder. Keeps the connection settings (TDBConn), owns one catalogue
// connection and the queries made on it, opens and closes the connection on demand and reports
// whether it opened it itself (TDBConnState), so that a loader restores the state it found. A
// reader does that with the scope guard of base/WKADOScopes.h, which also restores the state when
// the engine throws:
//
//     const TWKConnScope conn(com); // StartConn2 here, StopConn with the state found at the end
//     ... work with com.NewQuery() ...
//
// A holder is created disconnected with the provider "SQLOLEDB" and read mode; settings changed
// while open take effect at the next opening. It also offers SQL builders for updating, copying and
// deleting data, which the program itself never calls (it never writes to the catalogue).

#include "base/WKADOQuery.h"
#include "base/WKDBConn.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

class TWKADOCom;

/// Owning list of the queries of a holder; Add binds each new query to the holder.
class TWKADOQueryList {
public:
    explicit TWKADOQueryList(TWKADOCom* Parent)
        : fParent(Parent)
    {
    }
    int Count() const { return int(fItems.size()); }
    TWKADOQuery* getItem(int Index) const { return fItems.at(size_t(Index)).get(); }
    /// Replaces (and frees) the query at Index.
    void setItem(int Index, std::unique_ptr<TWKADOQuery> Value);
    int IndexOf(const TWKADOQuery* Value) const;
    /// Creates a query, binds it to the parent holder and its connection, appends it.
    TWKADOQuery* Add();
    /// Removes and frees the query at Index.
    void Delete(int Index);

private:
    TWKADOCom* fParent;
    std::vector<std::unique_ptr<TWKADOQuery>> fItems;
};

class TWKADOCom : public QObject {
public:
    explicit TWKADOCom(QObject* AOwner = nullptr);
    /// Closes the connection and frees every query; never throws.
    ~TWKADOCom() override;

    // Settings (each reads and writes the TDBConn field of the same name).
    const QString& Provider() const { return FDBConn.Provider; }
    /// Stores the value only when it is exactly (letter case included) one of "SQLOLEDB",
    /// "SQLOLEDB.1", "Microsoft.JET.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0", "Microsoft.ACE.OLEDB.16.0";
    /// any other value is ignored and the previous provider stays.
    void setProvider(const QString& Value);
    const QString& Source() const { return FDBConn.Source; }
    void setSource(const QString& Value) { FDBConn.Source = Value; }
    const QString& Catalog() const { return FDBConn.Catalog; }
    void setCatalog(const QString& Value) { FDBConn.Catalog = Value; }
    const QString& Table() const { return FDBConn.Table; }
    void setTable(const QString& Value) { FDBConn.Table = Value; }
    TDBmode Mode() const { return FDBConn.Mode; }
    void setMode(TDBmode Value) { FDBConn.Mode = Value; }
    const QString& UserName() const { return FDBConn.UserName; }
    void setUserName(const QString& Value) { FDBConn.UserName = Value; }
    const QString& Password() const { return FDBConn.Password; }
    void setPassword(const QString& Value) { FDBConn.Password = Value; }
    const QString& ExtendedProperties() const { return FDBConn.ExtendedProperties; }
    void setExtendedProperties(const QString& Value) { FDBConn.ExtendedProperties = Value; }
    bool LoginPrompt() const;
    void setLoginPrompt(bool Value);

    /// Index of the current query in Querys; -1 when none. Setting a valid index makes that query
    /// current, any other value clears the current query.
    int Index() const { return FIndex; }
    void setIndex(int Value);
    /// The current query (nullptr when none); setting a query of Querys makes it current.
    TWKADOQuery* Query() const { return FActQuery; }
    void setQuery(TWKADOQuery* Value);
    TDBConn& DBConn() { return FDBConn; }
    const TDBConn& DBConn() const { return FDBConn; }
    TADOConnection* ADOConnection() const { return Conn.get(); }
    bool Connected() const { return Conn && Conn->isOpen(); }
    TWKADOQueryList* Querys() const { return fQuerys.get(); }

    // Connection state.
    /// OpenDBConn with the settings: true when open afterwards, also when it already was.
    bool StartConn();
    /// dcsExists when already open; else OpenDBConn: dcsNew on success, dcsNone on failure.
    TDBConnState StartConn2();
    /// Nothing for dcsExists; for dcsNew and dcsNone closes the connection when it is open.
    void StopConn(TDBConnState CS);
    /// StopConn(dcsNew), then StartConn2; true unless that gave dcsNone.
    bool ReConn();
    /// Sets the connection connected with the string it carries; false (and disconnected) on failure.
    bool CheckConn();
    /// Copies Source's eight settings.
    void AssignConn(const TWKADOCom* Source);
    /// QuoteForProvider with the Provider setting.
    QString QuotedStr(const QString& Value) const;

    // Queries.
    /// A new query on the connection; it becomes the current query.
    TWKADOQuery* NewQuery();
    /// Frees a query: one that is not current is closed and removed without disturbing the current
    /// one; nullptr or the current query frees the current query and leaves none current.
    void KillQuery(TWKADOQuery* Value);

    // Catalogue information.
    /// Version and Date of the row with the highest "OrderPos" of the table Table (ReadVersionInfo).
    void GetInfo(QString& Version, QString& Date, const QString& VersField, const QString& DateField);
    QString GetVersion(const QString& FieldName);
    /// Whether TabName is a user table (without regard to case); false for an empty name or when the
    /// connection cannot be opened. The connection state is restored.
    bool TableExists(const QString& TabName);
    /// The table's column names joined by "," (a name holding a blank, a comma or a double quote in
    /// double quotes); an empty argument means the Table setting; empty when both are empty.
    QString GetFieldList(const QString& FL_Table);
    /// Whether the table exists and has a column of exactly that name (without regard to case).
    bool FieldExists(const QString& TabName, const QString& FieldName);
    /// Whether the table exists and has every listed column (with UseNames the part before "=").
    bool FieldsExists(const QString& TabName, const QStringList& FieldNames, bool UseNames);
    /// Whether the column exists and holds text.
    bool MustBeQuoted(const QString& TabName, const QString& FieldName);
    /// TableList := the connection's table names (with system tables when SysTables); with a
    /// Prefix only the names that start with it (letter case respected).
    void GetTables(QStringList& TableList, bool SysTables, const QString& Prefix);

    // SQL builders and file operations (not used by the program). Each runs on a query from
    // NewQuery that is freed afterwards; engine errors reach the caller. A text value is quoted
    // with QuotedStr, a number written with "." as decimal point.
    bool UpdateData(const QString& Tab, const QString& Field, const QString& Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, qint32 Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, qint64 Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, quint16 Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, double Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, bool Value, const QString& WhereStr);
    bool UpdateData(const QString& Tab, const QString& Field, const QString& Value);
    bool UpdateData(const QString& Tab, const QString& Field, qint32 Value);
    bool UpdateData(const QString& Tab, const QString& Field, qint64 Value);
    bool UpdateData(const QString& Tab, const QString& Field, quint16 Value);
    bool UpdateData(const QString& Tab, const QString& Field, double Value);
    bool UpdateData(const QString& Tab, const QString& Field, bool Value);
    template<typename... A>
    bool UpdateData(const QString&, const QString&, const char*, A...) = delete;
    void DeleteData(const QString& Tab, const QString& WhereString);
    void ClearTable(const QString& Tab);
    bool CopyData(const QString& Tab, const QString& KeyField, const QString& NewKey, const QString& WhereStr,
                  bool RemoveBefore);
    bool CopyData(const QString& Tab, const QStringList& FieldValues, const QString& WhereStr, bool RemoveBefore);
    bool CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                    const QString& NewKey, const QString& WhereStr, bool RemoveBefore);
    bool CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField, qint32 NewKey,
                    const QString& WhereStr, bool RemoveBefore);
    bool CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                    const QString& NewKey, const QString& WhereStr, const QString& IgnoreFields, bool RemoveBefore);
    bool CopyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField, qint32 NewKey,
                    const QString& WhereStr, const QString& IgnoreFields, bool RemoveBefore);
    bool MoveData(const QString& SourceTab, const QString& TargetTab, const QString& WhereStr);
    bool CopyTable(const QString& Tab, TWKADOCom* TargetCOM, const QString& KeyField);
    bool CopyTable(TWKADOCom* TargetCOM, const QString& KeyField);
    bool CopyTablePartial(const QString& SourceTab, const QString& TargetTab, const QString& WhereStr,
                          bool RemoveBefore);
    bool InsertInto(const QString& Tab, const QString& Fields, const QString& Values);
    bool InsertInto(const QString& Tab, const QStringList& Fields, const QVariantList& Values);
    /// SQL Server syntax; on a catalogue file the engine rejects it.
    int RemoveDuplicates(const QString& Tab, const QStringList& Fields);
    /// Creating an Access file needs the Access engine: always false.
    bool CreateNewMDB();
    /// Compacting needs the Access engine (CompactAccessDB is false); the connection is closed and
    /// opened again as it was.
    void CompressAndRepair();

private:
    TADOConnection* connection();
    bool updateWith(const QString& Tab, const QString& Field, const QString& valueText, const QString* WhereStr);
    qint64 runStatement(const QString& sql);
    /// Appends to the target result one row per source row, filled by `fill`, and posts it.
    bool copyRows(const QString& sourceSql, const QString& targetSql,
                  const std::function<void(TWKADOQuery& target, TWKADOQuery& source)>& fill);
    bool copyDataTo(const QString& SourceTab, const QString& TargetTab, const QString& KeyField,
                    const QString& keyText, const QVariant& keyValue, const QString& WhereStr,
                    const QString* IgnoreFields, bool RemoveBefore);

    TDBConn FDBConn;
    bool fLoginPrompt = false;
    std::unique_ptr<TADOConnection> Conn;
    std::unique_ptr<TWKADOQueryList> fQuerys;
    int FIndex = -1;
    TWKADOQuery* FActQuery = nullptr;
};
