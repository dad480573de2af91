#pragma once
// Translation of the texts that the program builds at run time (unit WKLanguage).
//
// The catalogue holds the languages in the table "Releases" (IDPos, LangID, Released, CanEdit,
// LangName, ShortCut) and the texts in "Translations": a key column ("ID") and, per language, a text
// column named by the language's ShortCut and a column ShortCut + "_Date" with the change date as
// the text "YYYY-MM-DD HH:NN". The column of language 1031 doubles as the German source text.
//
//   TWKListOfLanguages  the languages (rows of "Releases"), TWKLoLItem each
//   TWKLanguage         all loaded texts: one TWKLangItem per language (in a TWKLangList), each
//                       holding its TWKTranslations, one TWKTranslate per row of the table
//
// The program creates GlobalLanguages and GlobalLanguage at start-up, loads the main catalogue's
// "Translations" and then those of "LangStr.mdb" into the same object (so rows of the main
// catalogue are found first), and translates every text through TranslateText. Translating is a
// hash lookup: each TWKTranslations keeps two indexes (case-folded key and case-folded German
// text to the first entry), so the cost does not grow with the number of texts.
//
// Connections: both loaders open their connection only for the load and close it again when it
// was closed before. They connect only for the providers "SQLOLEDB", "SQLOLEDB.1",
// "Microsoft.JET.OLEDB.4.0", "Microsoft.ACE.OLEDB.12.0" and "Microsoft.ACE.OLEDB.16.0" (any letter
// case) with both Source and Catalog set. The mode is dbmRead by default: the program never writes
// to the catalogue; the writers of this unit need the mode set to dbmReadWrite first.
//
// Lists own their items. TWKListOfLanguages, TWKTranslations and TWKLanguage keep a cursor:
// First and Last set it (-1 for an empty list); Next past the end and Previous before the start
// give nullptr and set it to -1, so a further Next starts again at the first entry. In
// TWKListOfLanguages and TWKTranslations, Add and AddItem move it to the new entry. getItem and
// setItem need a valid index (std::out_of_range otherwise).
//
// User-interface thread only; nothing here is locked.

#include "base/WKDBConn.h"
#include "base/WKDBFields.h"
#include "platform/core/OwningList.h"

#include <QHash>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class TWKADOQuery;
class TWKLangItem;
class TWKLangList;
class TWKLanguage;
class TWKTranslations;

/// Language identifier of German, whose column is also the source text of every translation.
inline constexpr quint16 kLangGerman = 1031;
/// Language identifier of (American) English.
inline constexpr quint16 kLangEnglish = 1033;

/// The edges of the language layer's lists with a cursor (TWKListOfLanguages, TWKTranslations): a
/// new list's cursor is -1, a walk that leaves the list sets it to -1 (a further Next starts again
/// at the first entry), and an index outside the list raises std::out_of_range.
struct TLanguageListRules {
    static constexpr int kStartCursor = -1;
    static constexpr fs::core::WalkOff kWalkOff = fs::core::WalkOff::Leave;
    static constexpr bool kClearResetsCursor = true;
    [[noreturn]] static void IndexOutside(int i)
    {
        throw std::out_of_range("list index outside the list (" + std::to_string(i) + ")");
    }
};

// ---------------------------------------------------------------------------------------------
// Languages

/// One language: a row of "Releases".
class TWKLoLItem {
public:
    int IDPos = 0;        ///< sort order
    quint16 LangID = 0;   ///< language identifier
    QString TransCode;    ///< "$T_Lang" + LangID in decimal
    bool Released = false;
    bool CanEdit = false;
    QString LangName;
    QString ShortCut;     ///< name of this language's column in the text tables

    /// Reads the fields of the current row through the query's readers; a missing or NULL field
    /// gives 0, false or the empty text. TransCode follows from LangID.
    void ReadFromDB(TWKADOQuery* Query);
    /// The same reading through the dataset readers (FieldAsInteger ...).
    void ReadFromDB(TDataSet* DataSet);
    /// Appends a row when the query has none, else edits the current one; writes IDPos, LangID,
    /// Released, CanEdit, LangName, ShortCut and posts. False when the query is missing or not
    /// open or writing fails (the row is then left unposted and cancelled).
    bool WriteToDB(TWKADOQuery* Query);
    bool WriteToDB(TDataSet* DataSet);
    void Assign(const TWKLoLItem& Source);
};

/// The languages of the catalogue, loaded from "Releases" (FTable) in IDPos order. The owning list is
/// a private base: every change goes through the members below, which keep the cursor as described
/// at the top of this file.
class TWKListOfLanguages : private fs::core::OwningList<TWKLoLItem, TLanguageListRules> {
    using ItemList = fs::core::OwningList<TWKLoLItem, TLanguageListRules>;

public:
    /// Uses Connection (not owned) when given; without one it creates and owns its own.
    explicit TWKListOfLanguages(TADOConnection* Connection = nullptr);
    ~TWKListOfLanguages();
    TWKListOfLanguages(const TWKListOfLanguages&) = delete;
    TWKListOfLanguages& operator=(const TWKListOfLanguages&) = delete;

    // Settings of the connection (copied from the main connection holder at start-up).
    const QString& Provider() const { return FProvider; }
    void setProvider(const QString& Value) { FProvider = Value; }
    const QString& Source() const { return FSource; }
    void setSource(const QString& Value) { FSource = Value; }
    const QString& Catalog() const { return FCatalog; }
    void setCatalog(const QString& Value) { FCatalog = Value; }
    const QString& Table() const { return FTable; }
    void setTable(const QString& Value) { FTable = Value; }
    TDBmode Mode() const { return FMode; }
    void setMode(TDBmode Value) { FMode = Value; }
    const QString& UserName() const { return FUserName; }
    void setUserName(const QString& Value) { FUserName = Value; }
    const QString& Password() const { return FPassword; }
    void setPassword(const QString& Value) { FPassword = Value; }
    TADOConnection* ADOConn() const { return fADOConn; }

    // List and cursor: the walk and the count come from the owning list; the changes below keep
    // the list's own bookkeeping.
    using ItemList::Count;
    using ItemList::First;
    using ItemList::IndexOf;
    using ItemList::Last;
    using ItemList::Next;
    using ItemList::Previous;
    /// The cursor (-1: no current entry).
    int Index() const { return ItemList::Index; }
    /// The item at Index (0 .. Count - 1); std::out_of_range outside.
    TWKLoLItem* getItem(int Index) const { return GetItem(Index); }
    /// Replaces (and frees) the item at Index.
    void setItem(int Index, std::unique_ptr<TWKLoLItem> Item);
    /// Appends Item; its index. The cursor moves to it.
    int AddItem(std::unique_ptr<TWKLoLItem> Item);
    /// Appends a new empty item and returns it. The cursor moves to it.
    TWKLoLItem* Add();
    /// Removes and frees Item; its former index, -1 when it is not in the list.
    int Remove(TWKLoLItem* Item);
    /// Inserts Item before Index (0 .. Count).
    void Insert(int Index, std::unique_ptr<TWKLoLItem> Item);
    void Clear();
    /// Copies the settings and deep copies of the items (not the connection).
    void Assign(const TWKListOfLanguages& Source);

    // Database.
    /// Appends one item per row of "SELECT * FROM FTable ORDER BY IDPos"; existing items stay (a
    /// second load lists every language twice). False, with the list unchanged, for an unsupported
    /// provider, missing Source or Catalog, a connection that does not open, an empty FTable, a
    /// missing table or an engine error. A connection opened here is closed again.
    bool LoadFromDB();
    /// Per item: "SELECT * FROM FTable WHERE LangID=" + id, then WriteToDB (needs dbmReadWrite).
    /// False when connecting fails, the table is missing or a write fails.
    bool SaveToDB();
    /// Whether TableName is a table of the database (without regard to case); connects when needed
    /// and restores the connection state.
    bool FindTable(const QString& TableName);

    // Lookups by language identifier.
    /// The first item of that language; nullptr when it is not listed.
    TWKLoLItem* Find(quint16 LangID) const;
    /// Index of the first item of that language; -1 when it is not listed.
    int PosOf(quint16 LangID) const;
    /// Released of the language; false when it is not listed.
    bool ReleaseOf(quint16 LangID) const;
    /// LangName / ShortCut of the language; the empty text when it is not listed.
    QString LangNameOf(quint16 LangID) const;
    QString ShortCutOf(quint16 LangID) const;
    /// The language whose ShortCut equals ShortCut exactly, else without regard to case; 0 when none.
    quint16 LangIDofSC(const QString& ShortCut) const;
    /// Identifiers of all languages, or of the released ones, in decimal joined by ";".
    QString AllLanguages() const;
    QString Languages() const;

private:
    bool Connect();
    void Disconnect();

    QString FProvider = QStringLiteral("Microsoft.JET.OLEDB.4.0");
    QString FSource;
    QString FCatalog;
    QString FTable = QStringLiteral("Releases");
    TDBmode FMode = dbmRead;
    QString FUserName;
    QString FPassword;
    TADOConnection* fADOConn = nullptr;
    std::unique_ptr<TADOConnection> fOwnConnection;
};

// ---------------------------------------------------------------------------------------------
// Texts

namespace fs::lang {

/// Hash of Text after simple Unicode case folding, computed without building the folded text.
/// Texts that QString::compare with Qt::CaseInsensitive finds equal have the same hash.
size_t caselessHash(QStringView Text);

/// A hash key that ignores letter case: the text as given and its caseless hash, computed once.
struct CaselessKey {
    QString text;
    size_t hash = 0;

    CaselessKey() = default;
    explicit CaselessKey(const QString& Text)
        : text(Text)
        , hash(caselessHash(Text))
    {
    }
    friend bool operator==(const CaselessKey& a, const CaselessKey& b)
    {
        // Texts are mostly asked for as they are spelt in the table: the exact test comes first.
        return a.hash == b.hash && (a.text == b.text || a.text.compare(b.text, Qt::CaseInsensitive) == 0);
    }
    friend size_t qHash(const CaselessKey& key, size_t seed = 0) { return key.hash ^ seed; }
};

} // namespace fs::lang

/// One text in one language. TransID and De_Txt are indexed by the list that owns the entry, so
/// they change only through their setters.
class TWKTranslate {
public:
    TWKTranslate() = default;
    TWKTranslate(const TWKTranslate&) = delete;
    TWKTranslate& operator=(const TWKTranslate&) = delete;

    QString Text;              ///< the text in this entry's language
    fs::TDateTime ChangeDate = 0;
    bool Changed = false;

    /// The key (column "ID"); may be empty.
    const QString& TransID() const { return fTransID; }
    void setTransID(const QString& Value);
    /// The German source text (the column of language 1031).
    const QString& De_Txt() const { return fDe_Txt; }
    void setDe_Txt(const QString& Value);
    /// Copies the five fields (not the owning list).
    void Assign(const TWKTranslate& Source);

private:
    friend class TWKTranslations;
    QString fTransID;
    QString fDe_Txt;
    TWKTranslations* fOwner = nullptr;
};

/// All texts of one language, in table order. Lookups by key or German text are hashed. The owning
/// list is a private base: every change goes through the members below, which keep the owner links
/// and the hashed lookups current.
class TWKTranslations : private fs::core::OwningList<TWKTranslate, TLanguageListRules> {
    using ItemList = fs::core::OwningList<TWKTranslate, TLanguageListRules>;

public:
    explicit TWKTranslations(TWKLangItem* Parent = nullptr);
    ~TWKTranslations();
    TWKTranslations(const TWKTranslations&) = delete;
    TWKTranslations& operator=(const TWKTranslations&) = delete;

    TWKLangItem* Parent() const { return fParent; }
    // List and cursor: the walk and the count come from the owning list; the changes below keep
    // the list's own bookkeeping.
    using ItemList::Count;
    using ItemList::First;
    using ItemList::IndexOf;
    using ItemList::Last;
    using ItemList::Next;
    using ItemList::Previous;
    /// The cursor (-1: no current entry).
    int Index() const { return ItemList::Index; }
    /// The item at Index (0 .. Count - 1); std::out_of_range outside.
    TWKTranslate* getItem(int Index) const { return GetItem(Index); }
    void setItem(int Index, std::unique_ptr<TWKTranslate> Item);
    int AddItem(std::unique_ptr<TWKTranslate> Item);
    TWKTranslate* Add();
    int Remove(TWKTranslate* Item);
    void Insert(int Index, std::unique_ptr<TWKTranslate> Item);
    void Clear();
    /// Deep copies of Source's entries.
    void Assign(const TWKTranslations& Source);

    /// Index of the first entry whose TransID equals Str without regard to case; -1 when none or
    /// Str is empty.
    int IndexOfID(const QString& Str) const;
    /// Index of the first entry whose De_Txt equals Str without regard to case; -1 when none or
    /// Str is empty.
    int IndexOfDe(const QString& Str) const;
    /// Index of the entry that GetTranslation reads: by key first, else by German text; -1 when none.
    int FindEntry(const QString& Str) const;
    /// The Text of the first entry whose key is Str, failing that of the first entry whose German
    /// text is Str (both without regard to case); the empty text when Str is empty, nothing matches
    /// or the entry's Text is empty.
    QString GetTranslation(const QString& Str) const;
    /// Sets the Text of the entry that GetTranslation would read, stamping ChangeDate with the
    /// current time and Changed; false when there is no such entry.
    bool SetTranslation(const QString& MyID, const QString& Value);

private:
    friend class TWKTranslate;
    void adopt(TWKTranslate* Item);
    void indexAppended(int Position);
    void invalidate() { fIndexValid = false; }
    void rebuildIndex() const;

    TWKLangItem* fParent;
    // Key / German text (without regard to case) -> position of the first entry that has it.
    // Rebuilt when the list changes other than by appending, or an entry's key or German text
    // changes.
    mutable QHash<fs::lang::CaselessKey, int> fByID;
    mutable QHash<fs::lang::CaselessKey, int> fByDe;
    mutable bool fIndexValid = true;
};

enum TSiblingDir { sdNext, sdPrevious };

/// All texts of one language.
class TWKLangItem {
public:
    explicit TWKLangItem(TWKLangList* Parent = nullptr, quint16 Language = 0);
    TWKLangItem(const TWKLangItem&) = delete;
    TWKLangItem& operator=(const TWKLangItem&) = delete;

    /// Position in the parent list (kept current by the list); -1 outside a list.
    int Index() const { return FIndex; }
    TWKLangList* Parent() const { return FParent; }
    quint16 Language() const { return FLanguage; }
    void setLanguage(quint16 Value) { FLanguage = Value; }
    const QString& IDField() const { return FIDField; }
    void setIDField(const QString& Value) { FIDField = Value; }
    TWKTranslations* Translations() const { return fTranslations.get(); }

    /// The item after (sdNext) or before (sdPrevious) this one in the parent list; nullptr at the
    /// ends and outside a list.
    TWKLangItem* NextSibling(TSiblingDir Direction) const;
    /// Copies the language, the key column name and deep copies of the texts.
    void Assign(const TWKLangItem& Source);

private:
    friend class TWKLangList;
    int FIndex = -1;
    TWKLangList* FParent;
    quint16 FLanguage;
    QString FIDField = QStringLiteral("ID");
    std::unique_ptr<TWKTranslations> fTranslations;
};

/// The languages of a TWKLanguage. It has no cursor: First and Last give the first and last item.
class TWKLangList {
public:
    /// Owner, when given, hears of every item that leaves the list (it caches items).
    explicit TWKLangList(TWKLanguage* Owner = nullptr);
    ~TWKLangList();
    TWKLangList(const TWKLangList&) = delete;
    TWKLangList& operator=(const TWKLangList&) = delete;

    int Count() const { return int(fItems.size()); }
    /// Appends a new item of that language and returns it.
    TWKLangItem* Add(quint16 Language);
    TWKLangItem* getItem(int Index) const;
    void setItem(int Index, std::unique_ptr<TWKLangItem> Item);
    int AddItem(std::unique_ptr<TWKLangItem> Item);
    int Remove(TWKLangItem* Item);
    int IndexOf(const TWKLangItem* Item) const;
    void Insert(int Index, std::unique_ptr<TWKLangItem> Item);
    TWKLangItem* First() const;
    TWKLangItem* Last() const;
    /// The items in their order (for walks with a cursor of the caller's).
    const std::vector<std::unique_ptr<TWKLangItem>>& Items() const { return fItems; }
    void Clear();
    /// Deep copies of Source's items.
    void Assign(const TWKLangList& Source);
    /// The first item of that language; nullptr when none.
    TWKLangItem* Find(quint16 Language) const;

private:
    void adopt(TWKLangItem* Item);
    void renumber();
    void releasing(const TWKLangItem* Item);

    TWKLanguage* fOwner;
    std::vector<std::unique_ptr<TWKLangItem>> fItems;
};

/// All texts of all languages, with the program language and two fallback languages.
class TWKLanguage {
public:
    TWKLanguage();
    ~TWKLanguage();
    TWKLanguage(const TWKLanguage&) = delete;
    TWKLanguage& operator=(const TWKLanguage&) = delete;

    // Settings of the connection (copied from the main connection holder at start-up).
    const QString& Provider() const { return FProvider; }
    void setProvider(const QString& Value) { FProvider = Value; }
    const QString& Source() const { return FSource; }
    void setSource(const QString& Value) { FSource = Value; }
    const QString& Catalog() const { return FCatalog; }
    void setCatalog(const QString& Value) { FCatalog = Value; }
    const QString& Table() const { return FTable; }
    void setTable(const QString& Value) { FTable = Value; }
    TDBmode Mode() const { return FMode; }
    void setMode(TDBmode Value) { FMode = Value; }
    const QString& IDField() const { return FIDField; }
    void setIDField(const QString& Value) { FIDField = Value; }
    const QString& UserName() const { return FUserName; }
    void setUserName(const QString& Value) { FUserName = Value; }
    const QString& Password() const { return FPassword; }
    void setPassword(const QString& Value) { FPassword = Value; }
    TADOConnection* Connection() const { return fConnection.get(); }

    /// The list of languages set with setLoL (not owned; nullptr when unset).
    TWKListOfLanguages* LoL() const { return FLoL; }
    /// Sets the list of languages to use (not owned; it must outlive its use here); nullptr makes
    /// the loaders use GlobalLanguages as it is at the time of the call.
    void setLoL(TWKListOfLanguages* Value) { FLoL = Value; }
    TWKLangList* LangList() const { return FLangList.get(); }

    // Languages in use. Setting a value other than the stored one stores it and caches the first
    // loaded item of that language (nullptr when none is loaded). The cache is not refreshed by a
    // later load: a fallback set before LoadLanguages stays without item.
    quint16 LangID() const { return FLangID; }
    void SetLangID(quint16 Value);
    quint16 FallBack1() const { return FFallBack1; }
    void SetFallBack1(quint16 Value);
    quint16 FallBack2() const { return FFallBack2; }
    void SetFallBack2(quint16 Value);
    TWKLangItem* CurLangItem() const { return FCurLangItem; }
    TWKLangItem* FallBack1Item() const { return FLI_FB1; }
    TWKLangItem* FallBack2Item() const { return FLI_FB2; }

    // The language items, with a cursor.
    int Count() const { return FLangList->Count(); }
    int Index() const { return FIndex; }
    TWKLangItem* getItem(int Index) const { return FLangList->getItem(Index); }
    void setItem(int Index, std::unique_ptr<TWKLangItem> Item) { FLangList->setItem(Index, std::move(Item)); }
    int AddItem(std::unique_ptr<TWKLangItem> Item) { return FLangList->AddItem(std::move(Item)); }
    int Remove(TWKLangItem* Item);
    int IndexOf(const TWKLangItem* Item) const { return FLangList->IndexOf(Item); }
    void Insert(int Index, std::unique_ptr<TWKLangItem> Item) { FLangList->Insert(Index, std::move(Item)); }
    TWKLangItem* First();
    TWKLangItem* Last();
    TWKLangItem* Next();
    TWKLangItem* Previous();
    /// The first loaded item of that language; nullptr when none.
    TWKLangItem* Find(quint16 LangID) const { return FLangList->Find(LangID); }

    /// Appends the texts of "SELECT * FROM FTable ORDER BY FIDField": for every row and every
    /// language of the list of languages (in list order) one entry in that language's item (created
    /// when missing). The key column gives TransID, the column of language 1031 De_Txt, the
    /// language's column Text, its "_Date" column ChangeDate (0 when empty, 1900-01-01 when the text
    /// is no valid "YYYY-MM-DD HH:NN" date). False, with nothing loaded, without a list of
    /// languages, for an unsupported provider, missing Source or Catalog, a connection that does not
    /// open, a missing table or an engine error. A connection opened here is closed again.
    bool LoadLanguages();
    /// Connects when needed (provider test, then the settings); true when connected afterwards.
    bool CheckMyConnection();
    /// Whether TableName is a table of the database (without regard to case); connects when needed
    /// and restores the connection state.
    bool FindTable(const QString& TableName);
    /// Frees every loaded text; the cached items of the languages in use become empty too.
    void ClearData();

    /// The translation of Value: the empty text for an empty Value. With LangID != 0 it is looked
    /// up in that language's item (a language that is not loaded finds nothing), with 0 in the
    /// current language's item. While nothing is found, the first and then the second fallback
    /// language are tried; finally Value itself is the result.
    QString T(const QString& Value, quint16 LangID = 0) const;

    // Writers (need Mode dbmReadWrite). Each writes the table first and changes the loaded texts
    // only when writing succeeded.
    /// Appends a row (key TransID when given, else the German column holds Value) and one entry per
    /// loaded language: Value is the text of Language (marked changed) and, without a key, De_Txt
    /// and the German text. The row gets each language's text and "_Date" ("yyyy.mm.dd hh:nn").
    /// The number of entries before the append; -1 when nothing was done (no language loaded, empty
    /// Value, connecting or writing failed).
    int NewTranslation(quint16 Language, const QString& TransID, const QString& Value);
    /// Deletes entry Index from every language and its table row: by key when the German entry has
    /// one, else by the German text. False for an invalid index or when the delete failed.
    bool DeleteTranslation(int Index);
    /// Adds missing language columns and "_Date" columns (Char(255)), then writes every changed
    /// entry of OnlyLanguage (0: of all languages): the row is located by key or else by German
    /// text and appended when missing; the text and date are written (an empty text clears both)
    /// and the entry is no longer marked changed. False when connecting or writing failed.
    bool SaveTranslations(quint16 OnlyLanguage = 0);
    /// Adds every missing language column and "_Date" column of the list of languages to the
    /// table as Char(255); false when connecting or altering failed.
    bool CheckLangColumns();
    /// Renames the key OldID to TransID in the table and in every language; false when OldID or
    /// TransID is empty or writing failed.
    bool SetTransID(const QString& OldID, const QString& TransID);
    /// Deletes the rows of key Value from the table and its entries from every language; false when
    /// Value is empty or the delete failed.
    bool DeleteID(const QString& Value);

private:
    friend class TWKLangList;
    TWKListOfLanguages* languages() const;
    bool Connect();
    void Disconnect();
    void langItemLeaving(const TWKLangItem* Item);
    QString quoted(const QString& Value) const;
    QString germanColumn() const;
    TWKLangItem* germanItem() const;

    std::unique_ptr<TWKLangList> FLangList;
    int FIndex = -1;
    quint16 FLangID = 0;
    quint16 FFallBack1 = 0;
    quint16 FFallBack2 = 0;
    TWKLangItem* FCurLangItem = nullptr;
    TWKLangItem* FLI_FB1 = nullptr;
    TWKLangItem* FLI_FB2 = nullptr;
    QString FProvider = QStringLiteral("Microsoft.JET.OLEDB.4.0");
    QString FSource;
    QString FCatalog;
    QString FTable = QStringLiteral("Translations");
    TDBmode FMode = dbmRead;
    QString FIDField = QStringLiteral("ID");
    QString FUserName;
    QString FPassword;
    TWKListOfLanguages* FLoL = nullptr;
    std::unique_ptr<TADOConnection> fConnection;
};

// ---------------------------------------------------------------------------------------------
// The program-wide language objects and routines

/// The program's list of languages and its texts; empty until the main window creates them, which
/// also frees them (an update run frees and re-creates both, so hold no pointers to them).
extern std::unique_ptr<TWKListOfLanguages> GlobalLanguages;
extern std::unique_ptr<TWKLanguage> GlobalLanguage;

/// True when Provider is one the language objects connect with (see the top of this file).
bool IsLanguageProvider(const QString& Provider);

/// The program-wide translation: Text unchanged while GlobalLanguage does not exist; a text
/// starting with "$CN_" is a constant (TranslateConstant in the current language); any other text
/// is GlobalLanguage->T(Text, 0), or Text itself should that fail.
QString TranslateText(const QString& Text);
/// Translation into a given language (0: TranslateText). A "$CN_" text is a constant in LangID;
/// any other text is translated with GlobalLanguage switched to LangID for the call.
QString TranslateTo(const QString& Text, quint16 LangID);
/// Value of a "$CN_" constant: "$CN_TODAY" (letter case of the name ignored, the prefix exactly
/// "$CN_") is today's date, "mm/dd/yyyy" in language 1033 and "dd.mm.yyyy" in every other one;
/// after it the program-wide date separator is ".". Any other text comes back unchanged.
QString TranslateConstant(const QString& Text, quint16 LangID);

/// Text := the column LangColumnName(LangID) of the row of Table whose IDField equals ID (the value
/// quoted for the connection's provider). Text is empty when Connection, Table, IDField or ID is
/// empty or LangID is 0 (then nothing is queried), when GlobalLanguages does not exist, when there
/// is no such row, the column is missing or NULL, or the query fails. A closed connection is opened
/// with the string it carries and stays open.
void ReadTextFromTable(TADOConnection* Connection, const QString& Table, const QString& IDField, QString& Text,
                       quint16 LangID, const QString& ID);

/// The ShortCut of the language in GlobalLanguages (the name of its column in the text tables);
/// the empty text when GlobalLanguages does not exist or does not list the language.
QString LangColumnName(quint16 LangID);
QString LangShortCut(quint16 LangID);
/// ShortCut + "_Date"; the empty text when there is no ShortCut.
QString LangDateColumnName(quint16 LangID);
/// The same on a given list (nullptr gives the empty text).
QString LangColumnNameOf(quint16 LangID, const TWKListOfLanguages* List);
QString LangDateColumnNameOf(quint16 LangID, const TWKListOfLanguages* List);
