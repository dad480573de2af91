#pragma once
// The catalogue tree: main categories, sub categories and series (TCatListItem), every series
// holding its fan types (TFanListItem). Release codes, frequencies, motor types and phases of the
// fans are gathered upward, so a whole category can be tested without walking its fans.
// TListOfFans is the root with its own catalogue connection; LoadFanList builds the tree once.

#include "base/WKADOCom.h"
#include "base/WKDBComSettings.h"
#include "curves/ObjectList.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanTypes.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class TCatListItem;
class TFanListItem;

/// Owning list of fan types with a cursor.
class TFanList : public TOwningCursorList<TFanListItem> {
public:
    /// Creates a fan type with the given parent series (zero-filled), appends and returns it.
    TFanListItem* AddItem(TCatListItem* Parent);
    /// The first fan with that key: equal vTyp, equal frequency (any frequency when Freq is
    /// empty) and equal motor ID; nullptr when none.
    TFanListItem* FindFan(const QString& vTyp, const QString& Freq, int MotID) const;
    /// Appends a copy of every fan of Source with the given parent.
    void Assign(const TFanList& Source, TCatListItem* Parent);
};

/// Owning list of catalogue nodes with a cursor.
class TCatList : public TOwningCursorList<TCatListItem> {
public:
    /// Creates a node with the given parent (nullptr for a main category), appends and returns it.
    TCatListItem* AddItem(TCatListItem* Parent);
};

/// One fan type of a series.
class TFanListItem {
public:
    explicit TFanListItem(TCatListItem* Parent)
        : FParent(Parent)
    {
    }

    TCatListItem* FParent;
    int FMotorID = 0, FMainCat = 0, FSubCat = 0, FSerieID = 0;
    bool FArchiv = false, FEx = false, FAmca = false, FBeltDrive = false;
    QString FvTypAnzeige, FvTyp, FDisplayTyp, FFrequency, FMotortype, FPhase, FSerie, FVoltage, FSearchVoltage, FCodes,
        FShortDescription, FDescription;
    int FERPState = 0;
    double fmaxAirflow = 0.0, fmaxPressure = 0.0;
    QString fPicFile;
    // Fan-grid space data (mm).
    double FStrut = 0.0, FTopRailSize = 0.0, FBottomRailSize = 0.0, FExtVentSize = 0.0;
    int FImpellerSize = 0;
    double FmechanicalWidth = 0.0, FmechanicalHeight = 0.0, FmechanicalLength = 0.0;
    double FAirSpaceWidth = 0.0, FAirSpaceHeight = 0.0, FAirSpaceLength = 0.0;
    double FmaxOversize = 0.0, FmaxOversizeWidth = 0.0, FmaxOversizeHeight = 0.0;
    double FOffsetWidth = 0.0, FOffsetHeight = 0.0;
    QString fRaster;
    int fmaxHorizontal = 0, fmaxVertical = 0, fmaxCount = 0;
    double fminWidth = 0.0, fmaxWidth = 0.0, fminHeight = 0.0, fmaxHeight = 0.0;
    double fFactK4dpI = 0.0;

    /// Identifiers 0, flags false, texts empty, FERPState -1, sizes and limits 0, fmaxHorizontal and
    /// fmaxVertical 1; fmaxCount keeps its value.
    void ClearData();
    /// Copies every field but FParent.
    void Assign(const TFanListItem& Source);
    /// True when one of the fan's release codes equals one of CodesToCheck (both blank-separated,
    /// exact comparison); false when either list is empty.
    bool CheckCodes(const QString& CodesToCheck) const;
    /// fgtEC, fgtIEC, fgtAC for main category 9 with sub category 1, 2, 3; fgtNone otherwise.
    TFanGridType GridType() const;
    /// Main category 9, series 1.
    bool IsRetrofit() const;
    /// True when the fan has no motor ID, its motor type is not "IEC", or its motor ID is SelMotID.
    bool CheckMotor(int SelMotID) const;
    /// Fan-grid factor fFactK4dpI for a box of the given inner height and width (mm): false (and
    /// factor 0) when the mean gap around the impellers is below 0.2 impeller diameters or the
    /// grid data are missing (no impeller size, no horizontal or vertical count).
    bool CalcFactK4dpI(double BoxHeight, double BoxWidth);
};

/// One node of the catalogue tree: a main category, sub category or series.
class TCatListItem {
public:
    explicit TCatListItem(TCatListItem* Parent);
    TCatListItem(const TCatListItem&) = delete;
    TCatListItem& operator=(const TCatListItem&) = delete;

    TCatListItem* FParent;
    int FCategorie = 0; ///< the node's number within its parent
    QString FAllowedIEC, FCatText, FSeriesName;
    bool FSelected = false, FShowBoxSize = false, FShowRail = false, FShowExtVent = false, FShowRTPos = false,
         FAllowed = false;
    QString FPicFile;
    QString FCodes; ///< release codes of the fans below, blank-separated
    QString FApps;
    QString FFrequenz, FMotor, FPhase; ///< gathered lists (comma text, see DelimitedTextToList)
    QString FMainVoltage;
    std::unique_ptr<TFanList> FanList;
    std::unique_ptr<TCatList> SubItems;

    bool Allowed() const { return FAllowed; }
    /// Sets the flag on this node and every node below.
    void SetAllowed(bool Value);
    bool Selected() const { return FSelected; }
    /// Sets the flag on this node and every node below.
    void SetSelected(bool Value);
    bool HasErPFans() const { return HasErPReadyFans(); }
    bool HasOnlyArchives() const { return HasOnlyarchivFans(); }

    /// Resets every field (FSeriesName stays), selected true, allowed false, both lists emptied.
    void ClearData();
    /// Copies the node's data; with cmAll also copies of its sub items and fans, recursively.
    void Assign(const TCatListItem& Source, TCopyMode CopyMode);
    /// The sub item with that number (first match); nullptr when none.
    TCatListItem* FindItem(int Cat) const;
    /// The first fan of this node with that key (see TFanList::FindFan).
    TFanListItem* FindFan(const QString& vTyp, const QString& Freq, int MotID) const;
    /// True when one of the node's release codes equals one of CodesToCheck (exact comparison);
    /// false when either list is empty.
    bool CheckCodes(const QString& CodesToCheck) const;
    /// True when a fan of this node or below has an ErP state other than 2.
    bool HasErPReadyFans() const;
    /// True when every fan of this node and below is archived (true without fans).
    bool HasOnlyarchivFans() const;
    bool HasExFans() const;
    bool HasAmcas() const;
    /// True when a node below passes, or one of this node's fans has ErP state 0 or >= minState.
    bool CheckErPState(int minState) const;
};

/// Data attached to a fan node of the main window's fan tree.
struct TFanNodeData {
    TFanListItem* FanLI = nullptr;
    TFGData SpaceData;
};

/// The root of the catalogue tree: the main categories, with a catalogue connection of its own
/// that stays open while the object lives.
class TListOfFans : public TWKDBComSettings<TListOfFans> {
public:
    TListOfFans();
    ~TListOfFans();
    TListOfFans(const TListOfFans&) = delete;
    TListOfFans& operator=(const TListOfFans&) = delete;

    std::unique_ptr<TCatList> Liste; ///< the main categories
    std::unique_ptr<TWKADOCom> DBCom; ///< the tree's own connection holder
    /// Categories left out of the tree: entries separated by ";", each a main number optionally
    /// followed by "." and a sub number and "." and a series number ("3", "5.2", "5.2.7"). A main
    /// number alone (or with sub number 0) leaves out the main category, "m.s" the sub category,
    /// "m.s.r" exactly that series. Every part must be a whole number; see LoadFanList.
    QString ExcludedCats;
    /// Whether LoadFanList reads on connections of its own beside the tree's connection: the
    /// lookup tables ("Nenndaten", "Platzbedarf") on one, and the fan types of some main categories
    /// on up to two more, each used only when it opens the tree's database file; off, the tree's
    /// connection reads everything, one statement after the other. The tree is the same either way.
    bool ReadAside = true;

    /// Builds the tree from the catalogue: main categories, sub categories and series in the order
    /// of their first fan type, each fan type with its ErP state and space data, release codes
    /// merged upward and frequencies, motor types and phases gathered upward. False, with an
    /// empty tree and LastError set, when the connection cannot be opened or ExcludedCats holds an
    /// entry that is not made of whole numbers. A query that fails even after reconnecting throws
    /// fs::db::Error; the tree then stays empty.
    bool LoadFanList();
    /// Why the last LoadFanList returned false; a catalogue that cannot be opened is named with its
    /// folder ("The catalogue /opt/kfx/Source/KFX.mdb could not be opened").
    const QString& LastError() const { return fLastError; }
    /// How many main categories the last LoadFanList read on connections beside the tree's.
    int MainsReadAside() const { return fMainsReadAside; }
    /// Selects every node; the cursor is left on the first main category.
    void SelectAll();

    // Cursor and list access over the main categories.
    int Index() const { return Liste->Index; }
    int Count() const { return Liste->Count(); }
    TCatListItem* GetItem(int i) const { return Liste->GetItem(i); }
    TCatListItem* Items(int i) const { return Liste->GetItem(i); }
    std::unique_ptr<TCatListItem> SetItem(int i, std::unique_ptr<TCatListItem> item);
    /// Appends a new main category node.
    TCatListItem* AddItem() { return Liste->AddItem(nullptr); }
    TCatListItem* First() { return Liste->First(); }
    TCatListItem* Last() { return Liste->Last(); }
    TCatListItem* Next() { return Liste->Next(); }
    int IndexOf(const TCatListItem* item) const { return Liste->IndexOf(item); }
    int Remove(const TCatListItem* item) { return Liste->Remove(item); }

    /// The main category with that number (first match); nullptr when none.
    TCatListItem* FindItem(int Cat) const;
    /// The series node MCat.SCat.ID; nullptr when any level is missing.
    TCatListItem* FindSerie(int MCat, int SCat, int ID) const;
    /// The deepest existing node on the path MCat.SCat.ID (series, else sub category, else main
    /// category); nullptr without the main category.
    TCatListItem* FindNearestItem(int MCat, int SCat, int ID) const;
    /// The fan with that key in series MCat.SCat.ID; nullptr when none.
    TFanListItem* FindFan(int MCat, int SCat, int ID, const QString& vTyp, const QString& Freq, int MotID) const;
    /// The numbers of the main categories that are not selected, joined by ";".
    QString GetUnselectedCats();

    // Connection settings (Provider ... DBPW), passed straight to DBCom: TWKDBComSettings.

private:
    QString fLastError;
    int fMainsReadAside = 0;
};

/// One parsed entry of an exclusion list: main, sub and series number (0 for a missing part) and
/// how many parts the entry had.
struct TCatExclusion {
    int Main = 0, Sub = 0, Serie = 0;
    int Parts = 0;
};

/// Parses an exclusion list ("3;5.2;5.2.7"); empty entries are skipped. Empty when an entry is not
/// one to three whole numbers separated by "."; BadEntry then names it.
std::optional<std::vector<TCatExclusion>> ParseExcludedCats(const QString& ExcludedCats, QString* BadEntry = nullptr);
/// The WHERE clause (ending with ")" and no blank, or empty) that leaves excluded main categories
/// out of "SELECT DISTINCT MainCat FROM Kategorien ".
QString MainCatExclusionClause(const std::vector<TCatExclusion>& Excluded);
/// The WHERE clause (with the main category test) for the fan types of main category n, leaving
/// out excluded sub categories and series.
QString SubCatExclusionClause(const std::vector<TCatExclusion>& Excluded, int n);

/// Merges the blank-separated release codes New into Existing: an empty Existing gives New; equal
/// lists or an empty New leave Existing; otherwise every code of New that Existing lacks
/// (compared ignoring case) is appended with a blank.
QString MergeReleaseCodes(const QString& Existing, const QString& New);

/// True when a code of the blank-separated list A equals (exactly) a code of the list B; false
/// when either list is empty.
bool CodeListsShareCode(const QString& A, const QString& B);

/// Items of a comma text: separated by commas or blanks, an item in double quotes may hold both
/// (a doubled quote inside stands for one).
QStringList DelimitedTextToList(const QString& Text);
/// The comma text of Items: items joined by ",", an item holding a blank, comma, double quote or
/// control character written in double quotes (inner quotes doubled).
QString ListToDelimitedText(const QStringList& Items);
