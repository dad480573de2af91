// TAddFileList's look-ups and copies, and the readers that add documents from an inline
// "type;file;folder;title" text or from the rows of a document table.
#include "fancomp/AddFiles.h"

#include "base/WKADOQuery.h"
#include "fancomp/KesvanScopes.h"

// The list takes ownership of the new file; the returned pointer stays owned by the list.
TAddFile* TAddFileList::AddItem()
{
    return Append(std::make_unique<TAddFile>());
}

// Linear search from item 0, so with duplicate identifiers the lowest index wins.
TAddFile* TAddFileList::FindByKennung(const QString& Ident) const
{
    for (int i = 0; i < Count(); ++i) {
        TAddFile* f = GetItem(i);
        if (f->Kennung == Ident)
            return f;
    }
    return nullptr;
}

void TAddFileList::Assign(const TAddFileList& Source)
{
    // Existing files are dropped first, so after the call the list holds copies of Source only.
    ClearData();
    for (int i = 0; i < Source.Count(); ++i)
        AddItem()->Assign(*Source.GetItem(i));
}

TAddFile* AddInlineFile(TAddFileList& List, const QString& Text)
{
    // QStringList::value gives an empty string for a missing index, so short texts leave the later
    // fields empty. For example, "DWG;a.dwg;cad;Plan;B" gives the title "Plan;B".
    const QStringList parts = Text.split(QLatin1Char(';'));
    TAddFile* f = List.AddItem();
    f->Pos = 1;
    f->FileType = parts.value(0);
    f->FileName = parts.value(1);
    f->Folder = parts.value(2);
    // The title is everything after the third separator, separators included.
    f->Title = parts.size() > 3 ? parts.mid(3).join(QLatin1Char(';')) : QString();
    return f;
}

// Reads from the query's current row without moving back to the first one. Kennung and LangID stay
// empty, and the text key goes into Title.
int AddFilesFromRows(TAddFileList& List, TWKADOQuery& Query)
{
    int added = 0;
    for (; !Query.eof(); Query.next()) {
        TAddFile* f = List.AddItem();
        f->Pos = Query.AsInteger(QStringLiteral("Show_Pos"), 0);
        f->Title = Query.AsString(QStringLiteral("LangID"), QString());
        f->FileName = Query.AsString(QStringLiteral("Filename"), QString());
        f->FileType = Query.AsString(QStringLiteral("FileType"), QString());
        f->Folder = Query.AsString(QStringLiteral("Folder"), QString());
        ++added;
    }
    return added;
}

void AddFilesOfValue(TAddFileList& List, TWKADOQuery& Query, const QString& Table, const QString& Value)
{
    if (Value.isEmpty())
        return;
    // A ";" marks an inline description, and no table is queried.
    if (Value.contains(QLatin1Char(';'))) {
        AddInlineFile(List, Value);
        return;
    }
    // Closing before setSql drops any result still open on the shared query.
    Query.close();
    const ReadOnceQuery once(Query);
    Query.setSql(QStringLiteral("SELECT * FROM ") + Table + QStringLiteral(" WHERE Kennung=") + Query.QuotedStr(Value)
        + QStringLiteral(" ORDER BY Show_Pos"));
    Query.Open();
    AddFilesFromRows(List, Query);
    Query.close();
}
