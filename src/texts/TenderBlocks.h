#pragma once
// Tender-text blocks: one row of a text table ("TexteA") with its rich text per language and the
// pictures of the picture table ("PicContainer") that are painted over the text. This file holds
// the reading side that the viewer uses; writing blocks back is not offered (the text databases
// are opened read-only).
//
// Keys reach the SQL only through the engine's safe quoting (QuoteForConnection doubles every
// quote and the engine turns the literal into an SQLite string), so a key is always compared as a
// value: a key that equals a column name matches only rows holding that text, a key with quotes
// matches only itself. Keys are compared without regard to letter case, as in Access.

#include "base/WKDBConn.h"
#include "platform/core/DateTime.h"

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
    int Count() const { return int(items_.size()); }
    const TPITranslate& getItem(int index) const { return items_[size_t(index)]; }
    void Clear() { items_.clear(); }
    void Add(const TPITranslate& item) { items_.push_back(item); }

    /// The text of the first entry of the language whose text is not empty; empty when none.
    QString GetTranslation(quint16 langId) const;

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

private:
    std::vector<TPITranslate> items_;
};

/// One picture of a block. The shadow fields are plain numbers: ShadowType is the ordinal of the
/// shadow shape (0 stVergrößern, 1 stGerade, 2 stVerkleinern, 3 stLinksfallend, 4 stRechtsfallend),
/// Shadows a bit set of the shadowed sides in the order left (bit 0), right, top, bottom (bit 3).
struct TPic {
    int FHeight = 0;
    int FWidth = 0;
    int FLeft = 0;
    int FTop = 0;
    double FRatio = 1.0;
    bool FUseRatio = false;
    QString Filename;
    int Shadows = 0;
    int ShadowType = 0;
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

/// The pictures of a block in PicLvl order.
class TPics {
public:
    QString PicTable;

    int Count() const { return int(items_.size()); }
    const TPic& getItem(int index) const { return items_[size_t(index)]; }
    TPic& addItem() { return items_.emplace_back(); }
    void ClearData() { items_.clear(); }
    void Assign(const TPics& source) { items_ = source.items_; PicTable = source.PicTable; }

    /// Empties the list and reads the pictures of the key ("SELECT * FROM PicTable WHERE
    /// Kennung=<key> ORDER BY PicLvl"): position from PicTop/PicLeft, or from PicPos_de in tables
    /// without PicTop; Shadows from the substrings "spLeft", "spRight", "spTop", "spBottom" (letter
    /// case counts). False when key, table or connection is missing or the table does not exist.
    bool LoadFromDB(TADOConnection* connection, const QString& key);

private:
    std::vector<TPic> items_;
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
};

/// A list of blocks that share their tables.
class TBlocks {
public:
    QString DBTable;
    QString PicTable;
    bool dontTranslate = false;

    int Count() const { return int(items_.size()); }
    TBlock& getItem(int index) { return *items_[size_t(index)]; }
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

private:
    std::vector<std::unique_ptr<TBlock>> items_;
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
    /// Hand the table to both blocks and the block list.
    void SetBlockTable(const QString& table);
    void SetPicTable(const QString& table);

    /// Key and description cleared, version 1, block list emptied, both blocks cleared.
    void ClearData();

    /// Reads the row of the key and its blocks. dontTranslate is true when the title block, the
    /// content block and the block list all have it. False (after ClearData) when connection,
    /// block table, picture table, key or PITable is missing, or the row is not there.
    bool LoadFromDB(TADOConnection* connection, const QString& key, const TWKListOfLanguages* languages = nullptr);

private:
    QString blockTable_;
    QString picTable_;
};
