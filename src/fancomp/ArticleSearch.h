#pragma once
// Hits of the component's free-text article search: fan variants, accessories and wiring
// diagrams found by designation, article number, name or motor. TDFResult is one hit,
// TDFResults the component's owning list of hits.

#include "curves/ObjectList.h"
#include "fancomp/AddFiles.h"

#include <QString>

class TDFResult {
public:
    int MainCat = 0, SubCat = 0, SerieID = 0, MotorID = 0; ///< catalogue position and motor maker of a fan hit
    QString vTyp, Frequency;
    QString AccType, LangID, Bezeichnung, ArtNr;
    QString FanSeries, Spg_Variante, MotorType, Phase;
    QString MotNennleistung, MotBaugroesse; ///< motor power and size as text
    QString CatPic, ShortDes, ProduktInfo, AText;
    QString BAPDF, KonfiPDF, CSPDF; ///< operating instructions, declaration of conformity, mounting scheme
    double Preis = 0.0; ///< price in the current currency's column (0 without a currency)
    double Breite = 0.0, Hoehe = 0.0, Tiefe = 0.0; ///< mm; values below 1 are stored as 0
    double Gewicht = 0.0; ///< kg
    TAddFileList AddFiles; ///< additional documents (owned)
    bool Archiviert = false, ExFan = false, CanDiscount = false;
    QString ShortCut, AddBlocks;
    double maxDiscount = 0.0; ///< largest discount in %
    int maxOrderCount = 0; ///< largest order quantity; -1 for wiring diagrams

    /// Copies every field, the files deeply.
    void Assign(const TDFResult& Source);
};

/// Owning list of hits with a cursor.
class TDFResults : public TOwningCursorList<TDFResult> {
public:
    /// Appends an empty hit and returns it.
    TDFResult* AddItem();
    /// Empties the list and appends a copy (TDFResult::Assign) of every hit of Source.
    void Assign(const TDFResults& Source);
};

/// The search pattern of a search text: every "*" becomes "%" and a "%" is appended, so the text
/// matches what starts with it ("EC*40" -> "EC%40%", "" -> "%"). The caller quotes it.
QString SearchPattern(const QString& Text);
