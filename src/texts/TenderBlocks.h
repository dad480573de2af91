#pragma once
// Tender-text blocks: one row of a text table ("TexteA") with its rich text per language and the
// pictures of the picture table ("PicContainer") that are painted over the text. The viewer only
// reads them (its text databases are opened read-only); the writers serve the text editing tools
// and write every block, with its texts and pictures, in one transaction.
//
// Keys reach the SQL only through the engine's safe quoting (QuoteForConnection doubles every
// quote and the engine turns the literal into an SQLite string), so a key is always compared as a
// value: a key that equals a column name matches only rows holding that text, a key with quotes
// matches only itself. Keys are compared without regard to letter case, as in Access.

#include "base/WKDBConn.h"
#include "base/WKShadow.h"
#include "platform/core/DateTime.h"
#include "texts/CursorList.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TWKADOQuery;
class TWKListOfLanguages;

/// Kind of text of a block, stored in column TextType as "", "AText", "BText", "KBText", "HText".
enum TTextType { ttNone, ttTender, ttDesc, ttSDesc, ttNoti };

/// The text type of a TextType cell, compared exactly; anything else is ttNone.
TTextType TextTypeFromText(const QString& text);
/// The TextType text of a type (empty for ttNone).
QString TextTypeText(TTextType type);

/// One language text of a block.
struct TPITranslate {
    QString Text;              ///< RTF
    quint16 Language = 0;      ///< language identifier (1031 = German)
    fs::TDateTime ChangeDate = 0; ///< last change; 0 when the row holds none
    bool Changed = false;
};

/// The texts of a block, one entry per language.
class TPITranslations {
public:
    /// The cursor. Unlike the other lists, Next past the end and Previous before the start set it
    /// to -1, and Add puts it on the added entry.
    int FIndex = -1;
    /// The key of the last SaveToDB.
    QString FTransID;

    int Count() const { return int(items_.size()); }
    const TPITranslate& getItem(int index) const { return items_[size_t(index)]; }
    TPITranslate& getItem(int index) { return items_[size_t(index)]; }
    void Clear()
    {
        items_.clear();
        FIndex = -1;
    }
    void Add(const TPITranslate& item)
    {
        items_.push_back(item);
        FIndex = Count() - 1;
    }
    /// Cursor walks; nullptr (cursor -1) outside the list.
    TPITranslate* First();
    TPITranslate* Last();
    TPITranslate* Next();
    TPITranslate* Previous();

    /// The text of the first entry of the language whose text is not empty; empty when none.
    QString GetTranslation(quint16 langId) const;
    /// The first entry of the language takes the text, the change date now and the changed mark;
    /// without such an entry one with these values is added (the cursor then stands on it).
    void SetTranslation(const QString& text, quint16 langId);
    /// Some entry has the language (whatever its text).
    bool LanguageExists(quint16 langId) const;
    /// Marks every entry with a text as changed, so that the next save writes them all.
    void SetAllChanged();

    /// Appends one entry per language of the list (in list order) from the query's current row:
    /// Text from column prefix + ShortCut (empty when missing), ChangeDate from prefix + ShortCut +
    /// "_Date" read as "yyyy-mm-dd hh:nn" (0 when empty). Nothing without a current row or list.
    void ReadRowForLanguages(TWKADOQuery& query, const TWKListOfLanguages* languages, const QString& prefix = {});
    /// The same for GlobalLanguages.
    void ReadRow(TWKADOQuery& query, const QString& prefix = {});

    /// Reads the row of table whose idField equals id (through the safe quoting) and takes its
    /// texts (no prefix) for the languages of the list (GlobalLanguages when none is given). An
    /// entry of a language already in the list is replaced, so loading the same row again gives
    /// its current texts and no duplicates. False when there is no such row or the query fails.
    bool LoadFromDB(TADOConnection* connection, const QString& table, const QString& idField, const QString& id,
        const TWKListOfLanguages* languages = nullptr);

    /// Writes the entries into the row being edited or appended: for each changed entry (every
    /// entry when force) column prefix + ShortCut := Text and prefix + ShortCut + "_Date" := now as
    /// "yyyy-mm-dd hh:nn". Entries of languages the list (GlobalLanguages when none is given) does
    /// not know are left out.
    void WriteRow(TWKADOQuery& query, const QString& prefix, bool force, const TWKListOfLanguages* languages = nullptr);
    /// Writes the changed entries into the row of table whose idField equals id, appending the row
    /// when it is missing. FTransID := id. False with error when the connection, table, field or id
    /// is missing or the write fails (nothing is then changed).
    bool SaveToDB(TADOConnection* connection, const QString& table, const QString& idField, const QString& id,
        const TWKListOfLanguages* languages = nullptr, QString* error = nullptr);

private:
    std::vector<TPITranslate> items_;
};

/// One picture of a block, painted over the text with a drop shadow on the sides in Shadows.
struct TPic {
    int FHeight = 0;
    int FWidth = 0;
    int FLeft = 0;
    int FTop = 0;
    double FRatio = 1.0;
    bool FUseRatio = false;
    QString Filename;
    TShadows Shadows;
    TShadowType ShadowType = stVergrößern;
    int ShadowSize = 0;
    int ShadowOffset = 0;
    int ShadowLengthOffset = 0;
    qint64 ShadowColor = 0x1FFFFFFF; ///< the platform's "no colour"

    void ClearData() { *this = TPic(); }
    /// Copies file name, size, position and the six shadow fields (not the ratio).
    void Assign(const TPic& source);
    /// Stores the height; while FUseRatio is set the width follows (Round(height / ratio)).
    void SetHeight(int value);
    /// Stores the width; while FUseRatio is set the height follows (Round(width × ratio)).
    void SetWidth(int value);
    /// Changes the flag; on a change the ratio becomes height / width, and stays 1.0 for width 0.
    void SetRatio(bool value);
};

/// Splits a legacy position text "left/top" at its first "/" (each part a whole number, blanks
/// ignored, 0 when it is none); without a slash the whole text is the top.
void ParsePicPosition(const QString& text, int& left, int& top);

/// The shadow shape of a stored ordinal; stVergrößern for a number outside 0 to 4.
TShadowType ShadowTypeFromInt(int value);
/// The stored text of a set of shadowed sides: "spTop ", "spBottom ", "spLeft ", "spRight " for
/// the sides set, in that order; empty for no side.
QString ShadowsText(TShadows sides);

/// The pictures of a block in PicLvl order.
class TPics : public TTextCursorList<TPic> {
public:
    QString PicTable;

    TPics() = default;
    TPics(const TPics& source) : TTextCursorList<TPic>() { Assign(source); }
    TPics& operator=(const TPics& source)
    {
        if (this != &source)
            Assign(source);
        return *this;
    }
    TPics(TPics&&) = default;
    TPics& operator=(TPics&&) = default;

    const TPic& getItem(int index) const { return *items_[size_t(index)]; }
    TPic& addItem() { return AddItem(); }
    /// Deep copy of the pictures and the table name.
    void Assign(const TPics& source);

    /// Empties the list and reads the pictures of the key ("SELECT * FROM PicTable WHERE
    /// Kennung=<key> ORDER BY PicLvl"): position from PicTop/PicLeft, or from PicPos_de in tables
    /// without PicTop; Shadows from the substrings "spLeft", "spRight", "spTop", "spBottom" (letter
    /// case counts). False when key, table or connection is missing or the table does not exist.
    bool LoadFromDB(TADOConnection* connection, const QString& key);

    /// Replaces the stored pictures of the key by the list's (PicLvl = position + 1), in one
    /// transaction (or in the caller's). False with error when connection, key or table is
    /// missing or a write fails; the stored pictures are then unchanged.
    bool SaveToDB(TADOConnection* connection, const QString& key, QString* error = nullptr);
    /// Deletes the stored pictures of the key and empties the list.
    bool RemoveFromDB(TADOConnection* connection, const QString& key, QString* error = nullptr);
};

/// The separator frames of the text-block preview, in document coordinates.
class TShapeList : public TTextCursorList<QRect> {
public:
    const QRect& getItem(int index) const { return *items_[size_t(index)]; }
};

/// One block: key, description, flags, texts and pictures.
class TBlock {
public:
    QString Kennung;
    QString Beschreibung;
    bool dontTranslate = false;
    int Version = 1;
    TTextType TxtType = ttNone;
    TPITranslations Texte;
    TPics Pics;
    QString DBTable; ///< the text table ("TexteA")
    bool ZubText = false;
    QString EditBy;

    const QString& PicTable() const { return Pics.PicTable; }
    void SetPicTable(const QString& name) { Pics.PicTable = name; }

    /// Clears everything but the tables; the key stays when forReload.
    void ClearData(bool forReload = false);
    /// Deep copy of key, description, flags, version, type, texts, pictures and editor.
    void Assign(const TBlock& source);

    /// Reads the block of the key from DBTable ("SELECT * FROM DBTable WHERE Kennung=<key>"),
    /// texts for the languages of the list (GlobalLanguages when none is given) and its pictures.
    /// True when the row exists. A missing row leaves Kennung = key with empty texts and pictures;
    /// an empty key, a missing connection or table gives false without any query (Kennung empty
    /// for the empty key). A failing query gives false.
    bool LoadFromDB(TADOConnection* connection, const QString& key, const TWKListOfLanguages* languages = nullptr);
    /// Reads the block again by the key it holds (cleared first, the key kept): as LoadFromDB.
    bool ReloadFromDB(TADOConnection* connection, const TWKListOfLanguages* languages = nullptr);

    /// Writes the block: its row of DBTable (found by key, and by TextType unless ttNone; appended
    /// when missing) with description, flags, version, editor, type and texts (all when
    /// forceWrite, else the changed ones), and its pictures, all in one transaction (or in the
    /// caller's). False with error when connection, key or table is missing or a write fails; the
    /// stored block is then unchanged.
    bool SaveToDB(TADOConnection* connection, bool forceWrite, const TWKListOfLanguages* languages = nullptr,
        QString* error = nullptr);
    /// Deletes the block's row (of its text type unless ttNone) and its pictures in one
    /// transaction, then clears the block.
    bool RemoveFromDB(TADOConnection* connection, QString* error = nullptr);
};

/// A list of blocks that share their tables.
class TBlocks : public TTextCursorList<TBlock> {
public:
    QString DBTable;
    QString PicTable;
    bool dontTranslate = false;

    /// A changed text table, picture table or translation flag is stored and handed to every
    /// block of the list (the cursor stays where it was).
    void SetDBTable(const QString& table);
    void SetPicTable(const QString& table);
    void SetdontTranslate(bool value);

    TBlock& getItem(int index) { return *items_[size_t(index)]; }
    const TBlock& getItem(int index) const { return *items_[size_t(index)]; }
    /// A new block with the list's tables, appended.
    TBlock& addBlock();
    /// The first block with exactly this key, or nullptr.
    TBlock* FindItem(const QString& key);
    /// The keys of all blocks joined by single blanks.
    QString GetKennungList() const;

    /// Appends one block per key of the list (split at single blanks, so two blanks give an
    /// empty key that finds nothing); keys without a row are skipped, blocks already in the list
    /// stay. Each block is read as TBlock::LoadFromDB reads it (TextType and ZubText included).
    /// dontTranslate becomes true when every appended block has it (also when none was appended)
    /// and is handed to all blocks. False when the list, table or connection is missing.
    bool LoadFromDB(TADOConnection* connection, const QString& keyList, const TWKListOfLanguages* languages = nullptr);

    /// Saves every block in one transaction (or the caller's); the keys joined by blanks. Empty,
    /// with nothing written, without connection or table, or when a write fails.
    QString SaveToDB(TADOConnection* connection, bool forceWrite, const TWKListOfLanguages* languages = nullptr,
        QString* error = nullptr);
    /// Removes every block from the database in one transaction, then empties the list.
    bool RemoveFromDB(TADOConnection* connection, QString* error = nullptr);
};

/// A product information: a title block, a content block and the blocks it uses, from the row of
/// PITable ("Kennung", "Beschreibung", "Version", "TitleBlock", "ContentBlock", "UsedBlocks" with
/// keys separated by blanks).
class TProductInfo {
public:
    QString Kennung;
    QString Beschreibung;
    int Version = 1;
    QString PITable;
    bool dontTranslate = false;
    TBlocks UsedBlocks;
    TBlock TitleBlock;
    TBlock ContentBlock;

    const QString& BlockTable() const { return blockTable_; }
    const QString& PicTable() const { return picTable_; }
    /// Hand the table (the flag) to both blocks and the block list with its blocks.
    void SetBlockTable(const QString& table);
    void SetPicTable(const QString& table);
    void SetdontTranslate(bool value);

    /// Key and description cleared, version 1, block list emptied, both blocks cleared.
    void ClearData();

    /// Reads the row of the key and its blocks. dontTranslate is true when the title block, the
    /// content block and the block list all have it. False (after ClearData) when connection,
    /// block table, picture table, key or PITable is missing, or the row is not there.
    bool LoadFromDB(TADOConnection* connection, const QString& key, const TWKListOfLanguages* languages = nullptr);

    /// Writes the row of PITable (appended when missing): description, version and the keys of
    /// the title block, the content block and the used blocks; unless onlyPI the three blocks are
    /// saved as well. One transaction. False with error when connection, key or a table is
    /// missing or a write fails; nothing is then changed.
    bool SaveToDB(TADOConnection* connection, bool onlyPI, bool forceWrite,
        const TWKListOfLanguages* languages = nullptr, QString* error = nullptr);
    /// Deletes the row and the blocks it names in one transaction, then clears the information.
    bool RemoveFromDB(TADOConnection* connection, QString* error = nullptr);

private:
    QString blockTable_;
    QString picTable_;
};
