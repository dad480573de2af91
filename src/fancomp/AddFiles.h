#pragma once
// Additional documents of a fan type, a variant or an accessory (operating instructions, product
// information, CAD files ...): TAddFile describes one document, TAddFileList holds the documents
// of one owner with a cursor. The catalogue loaders fill the lists from "Add_Files" and
// "AccAdd_Files"; the viewer offers one download panel per file with a file name and a type.
//
// FileName and Folder come from the catalogue and are parts of a server path: whoever turns them
// into a local path must refuse "..", absolute paths and drive letters.

#include "curves/ObjectList.h"

#include <QString>

class TWKADOQuery;
namespace pugi {
class xml_node;
}

class TAddFile {
public:
    int Pos = 0; ///< display position ("Show_Pos"); 1 for a document given inline
    QString Kennung; ///< identifier; the catalogue loaders leave it empty
    QString LangID; ///< language key; the catalogue loaders leave it empty
    QString Title; ///< title: the catalogue's text key "LangID", translated by the viewer
    QString FileName; ///< file name on the download server
    QString FileType; ///< document type (icon and handling in the viewer)
    QString Folder; ///< folder on the download server

    /// Copies Pos and the six texts.
    void Assign(const TAddFile& Source) { *this = Source; }
};

/// Owning list of additional files. The cursor: First gives item 0 (cursor 0) or nothing (cursor
/// -1), Next advances and gives nothing past the end while the cursor keeps counting, Last goes to
/// Count - 1. GetItem/SetItem/Insert outside the list raise ECurveError.
class TAddFileList : public TOwningCursorList<TAddFile> {
public:
    TAddFileList() = default;

    /// Appends an empty file (Pos 0, texts empty) and returns it; the cursor does not move.
    TAddFile* AddItem();
    /// The first file whose Kennung equals Ident exactly (letter case counts); an empty Ident finds
    /// the first file with an empty Kennung; nothing when none matches.
    TAddFile* FindByKennung(const QString& Ident) const;
    /// Empties the list, then appends a copy of every file of Source in order.
    void Assign(const TAddFileList& Source);

    // ---- XML form (ListsXmlClasses.cpp) ----------------------------------------------------------
    /// The list "Items" into TargetNode (nothing for an empty list); file names without folder.
    void AddToXML(pugi::xml_node TargetNode) const;
    /// The files under SourceNode's "Items": a file whose Kennung equals the entry's "Ident" is read
    /// again, any other entry appended; missing entries are skipped.
    void LoadFromXML(pugi::xml_node SourceNode);
};

/// Appends one file described inline as "FileType;FileName;Folder;Title" with Pos 1. The text is
/// split at ";" into at most four fields filled in this order; missing fields stay empty and the
/// fourth field takes the rest of the text (";" included). "PDF;x.pdf" gives type PDF and file
/// x.pdf with an empty folder and title.
TAddFile* AddInlineFile(TAddFileList& List, const QString& Text);

/// Appends one file per row of an open query over an additional-file table ("Add_Files",
/// "AccAdd_Files"), from its current row to the last: Pos "Show_Pos", Title "LangID",
/// FileName "Filename", FileType "FileType", Folder "Folder". Returns the number appended.
int AddFilesFromRows(TAddFileList& List, TWKADOQuery& Query);

/// The files of a catalogue value: a value with ";" is one file given inline (AddInlineFile); any
/// other non-empty value is a key of Table, whose rows run on Query as
/// "SELECT * FROM " + Table + " WHERE Kennung=" + quoted key + " ORDER BY Show_Pos" (the query is
/// closed afterwards). An empty value adds nothing. Table is a fixed name of the program.
void AddFilesOfValue(TAddFileList& List, TWKADOQuery& Query, const QString& Table, const QString& Value);
