#pragma once
// The article lists of a variant: its accessories and its fan articles. TAccessory is one article
// (accessory, fan, motor, wiring diagram or special article) with its order count Anzahl, its
// catalogue texts, sizes and documents and, for a composite article, a sub-list of its parts.
// TAccessoryList holds the articles with a cursor and reads them from the catalogue tables
// "Zubehoer" (accessory lists by key), "Ventilatoren" (fan lists by key), "ZubDoku" (article
// documentation), "Artikel" (article master) and "AccAdd_Files" (their documents).
//
// The loaders append and never raise: a connection that cannot be started makes them read
// nothing; a failing statement reads as an empty result. Sizes are in mm, weights in kg,
// discounts in percent.

#include "fancomp/AddFiles.h"
#include "fancomp/KesvanTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TWKADOCom;
class TWKADOQuery;
namespace pugi {
class xml_node;
}

/// Folder of the accessory pictures; set by the main window at start-up and put before the
/// picture names ("Pic_Kennung") by the accessory and motor loaders.
extern QString AccPicFolder;

class TAccessoryList;

/// A text key of a designation ("LangID" of the articles and variants) as the catalogue column
/// holds it, made the program's key: "NOID" in any letter case marks a row without a text key and
/// gives the empty key; any other text is the key as it stands.
QString CatalogueLangID(const QString& Column);

class TAccessory {
public:
    /// A cleared article without list and without sub-list.
    TAccessory();
    ~TAccessory();
    TAccessory(const TAccessory&) = delete;
    TAccessory& operator=(const TAccessory&) = delete;

    TAccessoryList* Parent = nullptr; ///< the list that holds the article; nullptr for a free article
    bool Alternative = false; ///< optional alternative ("PreOpt")
    bool Found = false; ///< free marker for callers; no loader sets it
    bool Standard = false; ///< standard fan of the variant (fan lists)
    bool ProgSelected = false; ///< preselected by the catalogue ("ProgSelect")
    QString ArtNo;
    QString KdArtNo; ///< customer article number
    QString LangID; ///< text key of the designation; empty for "NOID"
    QString Bezeichnung; ///< designation; loaders leave it empty (the motor accessory gets one)
    QString ShortCut; ///< short designation ("KurzBezeichnung")
    QString AccType; ///< accessory type key, searched by FindByAccType
    TArtType ArtType = atAcc;
    int Std_Count = 0; ///< standard count; ResetCounts restores Anzahl to it
    int Min_Count = 0; ///< minimum count; the fan-grid kits keep their count per unit here
    bool MustHave = false; ///< fixed part that cannot be deselected ("Fixed")
    bool AccIncluded = false; ///< included in the main article
    double max_Rabatt = 100.0; ///< largest discount in %, at most 100
    bool Rabattfaehig = true; ///< discountable
    double PriceFact = 1.0;
    double DV_Fact = 0.0, DV_xHoch = 0.0; ///< catalogue factors, read and copied only
    QString PicID; ///< picture file: AccPicFolder + "Pic_Kennung"
    QString PDFFile;
    TAddFileList AddFileList; ///< additional documents
    QString AddFiles; ///< free text; no loader sets it
    QString Zeichnungs_ID; ///< drawing key ("ZeichnungsKennung")
    QString AText; ///< article text key ("AText_Kennung")
    QString KBText; ///< short text key ("KBText_Kennung")
    double Depth = 0.0, Width = 0.0, Height = 0.0; ///< mm
    double Weight = 0.0; ///< kg
    QString AddBlocks; ///< tender-text block keys ("ZusatzBS")
    int DeliveryTime = 0; ///< no loader sets it
    int maxOrderCount = 0; ///< largest order quantity
    QStringList SpecialInfo; ///< free list; no loader fills it
    std::unique_ptr<TAccessoryList> SubAccessories; ///< parts; nullptr when the article has none
    QString SubListID; ///< key of the sub-list in "Zubehoer" ("SubAccList")
    TSubListType SubListType = sltList;
    std::unique_ptr<TAccessory> OriginalAcc; ///< own data while a sub-article is shown (AssignSub)
    QString EditBy; ///< no loader sets it

    /// Price of one unit (0 in this system: no price column is set).
    double MyPrice() const { return fPrice; }
    void SetMyPrice(double Value) { fPrice = Value; }
    /// Order count.
    double Anzahl() const { return fAnzahl; }
    /// Stores the count; writing 0 to an article with a sub-list sets every part of the sub-list
    /// back to its Std_Count (ResetCounts).
    void SetAnzahl(double Value);

    /// Every field to its cleared value (flags false, texts empty, counts and sizes 0, ArtType
    /// atAcc, PriceFact 1, max_Rabatt 100, Rabattfaehig true, SubListType sltList); files and
    /// SpecialInfo emptied, OriginalAcc discarded, a sub-list emptied but kept. Parent stays.
    void ClearData();
    /// Copies every field but Parent: the count through SetAnzahl, the files and OriginalAcc deep,
    /// and Source's sub-list into a sub-list of its own (on this article's list's holder, without
    /// holder for a free article). An article without Source sub-list keeps no parts.
    void Assign(const TAccessory& Source);
    /// Creates the sub-list on the holder, or empties the existing one.
    void CreateSubList(TWKADOCom* ADOCom);
    /// Shows Source's article data in this article; the first call keeps the own data in
    /// OriginalAcc for SetToOriginal.
    void AssignSub(const TAccessory& Source);
    /// AssignSub with the part of the sub-list whose ArtNo equals the text; nothing when none.
    void SetToSub(const QString& SubArtNo);
    /// Takes the article data back from OriginalAcc; nothing while none is kept.
    void SetToOriginal();
    /// Clears the article and loads it as LoadSingleAcc does, on queries of its own on the given
    /// holder (whose connection stays open). False when the holder is missing, its connection
    /// does not start or the article is not in the catalogue.
    bool LoadFromDB(
        TWKADOCom* ADOCom, const QString& AArtNo, const QString& ADBWaehrung, bool AShowPrice, double ADiscount);

    // ---- prices (PricesArticles.cpp) -----------------------------------------------------------
    // A negative price marks a price on request. Sale prices are rounded to 2 decimals.
    /// Price of one unit × PriceFact: with a sub-list and Anzahl > 0, for sltList the sub-list's
    /// list sum, for sltAddList the article's unfactored total (Anzahl × own price + the sub-list's
    /// list sum) / Anzahl; otherwise the own price.
    double Price() const;
    /// Stores the own unit price.
    void SetPrice(double Value) { fPrice = Value; }
    /// Total: Anzahl × Price, for sltAddList (Anzahl × own price + the sub-list's list sum) ×
    /// PriceFact.
    double SumPrice() const;
    /// Price at the discount (within max_Rabatt, only when discountable).
    double SalePrice(double Discount) const;
    /// The own unit price at the discount.
    double GetMySalePrice(double Discount) const;
    /// Total at the discount; for sltAddList the sub-list's discounted sum × PriceFact plus the
    /// discounted own part.
    double GetSumSalePrice(double Discount) const;
    /// Empty without sub-list; else the sub-list's discount d as text, or m + "-" + d when a part
    /// allows only m < d (locale number text, "2,5" in German).
    QString DiscountRange() const;
    /// Count and price as stored fields, without the sub-list rule of SetAnzahl (for readers).
    void SetStoredAnzahl(double Value) { fAnzahl = Value; }

    // ---- XML form (ListsXmlClasses.cpp) ----------------------------------------------------------
    /// The article's elements, then "OriginalAcc" (when kept), "AddFileList" and "SubAccList" (when
    /// the article has parts). Picture and document paths are written without folder.
    void AddToXML(pugi::xml_node TargetNode) const;
    /// Reads the article's elements (missing ones give the empty value; "PriceFact" 1) with the
    /// count and price as stored fields; PicID gets AccPicFolder in front. "OriginalAcc" replaces
    /// the kept article (absent: none kept); "SubAccList" replaces the parts (absent: unchanged).
    void LoadFromXML(pugi::xml_node SourceNode);

private:
    friend class TAccessoryList;
    /// The field list of the XML form, shared by AddToXML and LoadFromXML.
    template <class Io, class Acc>
    friend void exchangeAccessory(const Io& io, Acc& a);
    /// The data that AssignSub and SetToOriginal exchange (everything but the list links, the
    /// sub-list, OriginalAcc, maxOrderCount, DeliveryTime and ProgSelected).
    void copyArticleData(const TAccessory& Source);

    double fPrice = 0.0;
    double fAnzahl = 0.0;
};

/// The name an article is listed by (the accessories page, the data sheet's article list): its
/// text key translated by Translate, else its designation. A fan article (FanArticle: one of the
/// variant's fan articles, not a part of one) with neither is named as its variant (VariantName);
/// other articles then stay unnamed.
QString ArticleName(const TAccessory& article, bool FanArticle, const QString& VariantName,
                    const std::function<QString(const QString&)>& Translate);

class TAccessoryList {
public:
    /// An empty list on the holder (nullptr: no holder; the loaders then read nothing).
    explicit TAccessoryList(TWKADOCom* ADOCom);
    ~TAccessoryList();
    TAccessoryList(const TAccessoryList&) = delete;
    TAccessoryList& operator=(const TAccessoryList&) = delete;

    /// The cursor of First/Next/Previous/Last and the Sel walks.
    int Index = 0;

    TWKADOCom* ADOCom() const { return fADOCom; }
    /// Stores the holder and binds the list's two queries to its connection.
    void SetADOCom(TWKADOCom* Value);
    // ---- prices (PricesArticles.cpp) -----------------------------------------------------------
    /// Price column of "Artikel" read by the loaders (empty in this system: prices read 0).
    const QString& DBWaehrung() const { return fDBWaehrung; }
    /// Stores the column. While PreiseAnzeigen is on and the list holds articles, every article
    /// found in "Artikel" takes the column's price (rounded to 2 decimals) and every sub-list gets
    /// the column too; the holder's connection state is restored afterwards.
    void SetDBWaehrung(const QString& Value);
    /// Whether prices are read and summed.
    bool PreiseAnzeigen() const { return fShowPrice; }
    /// A changed value is passed to every sub-list, then stored.
    void SetPreiseAnzeigen(bool Value);
    /// Discount in %.
    double Discount() const { return fDiscount; }
    /// A changed value is passed to every sub-list, then stored.
    void SetDiscount(double Value);
    /// The discount stored without passing it on (for readers).
    void SetStoredDiscount(double Value) { fDiscount = Value; }
    /// 0 while PreiseAnzeigen is off; else the sum of SumPrice (rounded to 2 decimals) over the
    /// articles that are neither Alternative nor AccIncluded and have Price > 0 and Anzahl > 0.
    double SumListPrice() const;
    /// The same with GetSumSalePrice(Discount()).
    double SumPrice() const;
    /// An article with Anzahl > 0 has a negative Price and is not Alternative (or IncAlternatives).
    bool AnyOnRequest(bool IncAlternatives) const;

    int Count() const { return int(fItems.size()); }
    /// Appends a cleared article with Parent := this list; the cursor does not move.
    TAccessory* AddItem();
    /// Inserts the article at Index (0..Count) and sets its Parent; another index raises ECurveError.
    void Insert(int AIndex, std::unique_ptr<TAccessory> Objekt);
    /// The article at Index; nullptr outside the list.
    TAccessory* GetItem(int AIndex) const;
    TAccessory* Items(int AIndex) const { return GetItem(AIndex); }
    /// Puts the article at Index and hands the one that was there back; outside: ECurveError.
    std::unique_ptr<TAccessory> SetItem(int AIndex, std::unique_ptr<TAccessory> Objekt);
    /// The article at the cursor; nullptr when the cursor is outside the list.
    TAccessory* CurItem() const { return GetItem(Index); }

    TAccessory* First();
    TAccessory* Last();
    TAccessory* Next();
    TAccessory* Previous();
    /// Like First, Next and Last, skipping articles whose Anzahl is 0 or less (LastSel walks back).
    TAccessory* FirstSel();
    TAccessory* NextSel();
    TAccessory* LastSel();

    /// Position of the article, -1 when it is not in the list.
    int IndexOf(const TAccessory* Objekt) const;
    /// The first article whose ArtNo equals the text exactly; nullptr for an empty text or none.
    TAccessory* FindByArtNo(const QString& ArtNo) const;
    /// The first article from StartIndex on whose AccType contains FindType (upper-case forms
    /// compared); with ";" in FindType every ";"-separated part must be contained. nullptr for an
    /// empty FindType or when none matches.
    TAccessory* FindByAccType(const QString& FindType, int StartIndex) const;
    /// Removes and frees the article; the cursor moves back by one when it stood at or behind it.
    void DeleteItem(TAccessory* Objekt);
    /// Removes and frees every article with AccIncluded, from the end; the cursor moves back once
    /// for every removed position at or before it.
    void RemoveIncluded();
    /// Frees all articles.
    void ClearData();
    /// Empties the list, takes PreiseAnzeigen and Discount of Source and appends deep copies of
    /// its articles.
    void Assign(const TAccessoryList& Source);
    /// Every article of Source whose ArtNo is found here gives its count to that article (stored
    /// directly, without the sub-list rule).
    void CopyCounts(const TAccessoryList& Source);
    /// Every article: Anzahl := Std_Count (through SetAnzahl).
    void ResetCounts();
    /// An article has Anzahl > 0.
    bool AnySelected() const;
    /// An article with a sub-list has Anzahl > 0 and its sub-list AnySelected.
    bool SelectedWithSublist() const;
    /// Appends a cleared article, assigns CAcc to it and returns it.
    TAccessory* AddCustomAcc(const TAccessory& CAcc);

    // ---- XML form (ListsXmlClasses.cpp) ----------------------------------------------------------
    /// "Discount" into TargetNode, then the list "Items" (none for an empty list).
    void AddToXML(pugi::xml_node TargetNode) const;
    /// "Discount" of SourceNode stored directly; then the entries of "Items" in order until one is
    /// missing: an article with the entry's "ArtNo" is read again, any other entry appended. An
    /// article's parts take this list's holder and PreiseAnzeigen.
    void LoadFromXML(pugi::xml_node SourceNode);

    // ---- catalogue loaders (append; the connection they start stays open) --------------------
    /// Removes the empty keys from List, then appends the articles of every key of "Zubehoer"
    /// ("AccID") in key order, each key's rows in "SortPos" order.
    void LoadFromDB(QStringList& List);
    /// Appends the parts of one "Zubehoer" key (sub-lists are one level deep: no "SubAccList").
    void LoadAsSubList(const QString& ListName);
    /// Appends the article of "ZubDoku" and "Artikel" with that number and returns it; nullptr
    /// when it is not in the catalogue (nothing appended). Counts and flags are not read.
    TAccessory* LoadSingleAcc(const QString& ArtNo);
    /// Appends the fan articles of a "Ventilatoren" key with Standard := "Standard"; the list
    /// index of the last article marked standard, -1 when none is (or nothing could be read).
    int LoadVentiList(const QString& ListName);
    /// Appends the article with that number as a standard fan with its Std_Count (Anzahl 0).
    void LoadSingleFan(const QString& ArtNr);

private:
    enum class RowKind { ByKey, SubList, Venti, SingleFan, SingleAcc };
    bool startConnection();
    void bindQueries();
    /// Runs the statement on ADOTemp and appends one article per row (at most maxRows when that
    /// is not negative); the number appended.
    int loadRows(const QString& sql, RowKind kind, int maxRows = -1);
    void readRow(TAccessory& Acc, TWKADOQuery& Q, RowKind kind);
    QString selectList(const QString& tables) const;

    std::vector<std::unique_ptr<TAccessory>> fItems;
    TWKADOCom* fADOCom = nullptr;
    QString fDBWaehrung;
    std::unique_ptr<TWKADOQuery> AddQuery;
    std::unique_ptr<TWKADOQuery> ADOTemp;
    bool fShowPrice = false;
    double fDiscount = 0.0;
};
