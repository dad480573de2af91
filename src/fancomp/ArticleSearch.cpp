// Hits of the article search.
#include "fancomp/ArticleSearch.h"

// Field-by-field copy. AddFiles is copied through TAddFileList::Assign, so the copy owns its own
// file objects.
void TDFResult::Assign(const TDFResult& Source)
{
    MainCat = Source.MainCat;
    SubCat = Source.SubCat;
    SerieID = Source.SerieID;
    MotorID = Source.MotorID;
    vTyp = Source.vTyp;
    Frequency = Source.Frequency;
    AccType = Source.AccType;
    LangID = Source.LangID;
    Bezeichnung = Source.Bezeichnung;
    ArtNr = Source.ArtNr;
    FanSeries = Source.FanSeries;
    Spg_Variante = Source.Spg_Variante;
    MotorType = Source.MotorType;
    Phase = Source.Phase;
    MotNennleistung = Source.MotNennleistung;
    MotBaugroesse = Source.MotBaugroesse;
    CatPic = Source.CatPic;
    ShortDes = Source.ShortDes;
    ProduktInfo = Source.ProduktInfo;
    AText = Source.AText;
    BAPDF = Source.BAPDF;
    KonfiPDF = Source.KonfiPDF;
    CSPDF = Source.CSPDF;
    Preis = Source.Preis;
    Breite = Source.Breite;
    Hoehe = Source.Hoehe;
    Tiefe = Source.Tiefe;
    Gewicht = Source.Gewicht;
    AddFiles.Assign(Source.AddFiles);
    Archiviert = Source.Archiviert;
    ShortCut = Source.ShortCut;
    AddBlocks = Source.AddBlocks;
    maxOrderCount = Source.maxOrderCount;
    // A copied hit keeps its explosion protection and discount data as well.
    ExFan = Source.ExFan;
    CanDiscount = Source.CanDiscount;
    maxDiscount = Source.maxDiscount;
}

TDFResult* TDFResults::AddItem()
{
    return Append(std::make_unique<TDFResult>());
}

void TDFResults::Assign(const TDFResults& Source)
{
    // The target's hits are dropped before the copies are appended.
    ClearData();
    for (int i = 0; i < Source.Count(); ++i)
        AddItem()->Assign(*Source.GetItem(i));
}

// Only "*" is translated. A "%" typed into the text passes through and acts as a wildcard too, so
// "a%b" gives "a%b%".
QString SearchPattern(const QString& Text)
{
    QString p = Text;
    p.replace(u'*', u'%');
    return p + u'%';
}
