#pragma once
// TSecondDS: the second data set of a fan type, another type row of the catalogue that the loaded
// fan type names in its columns "Connect_vTyp", "Connect_Frequenz" and "Connect_MotorID" (for
// example the same fan at the other mains frequency). The component loads it after every fan
// type; nothing the program shows depends on it, the data sheet may read its nominal data.
//
// The record owns its dimensionless data and curve sets; it is never copied.

#include "curves/DLData.h"
#include "curves/KeCurves.h"
#include "fancomp/KesvanRecords.h"

#include <QString>
#include <memory>

struct TSecondDS {
    TSecondDS();
    ~TSecondDS();
    TSecondDS(const TSecondDS&) = delete;
    TSecondDS& operator=(const TSecondDS&) = delete;

    bool HasData = false; ///< the connected row was found
    QString vTyp;         ///< key of the connected fan type
    QString Frequenz;     ///< its frequency key
    int MotorID = -1;     ///< its motor key; below 0 means no second data set
    QString vTypAnzeige, TypAnzeige, Spg_Variante;
    bool archiviert = false, ExVentilator = false, ErPField = false;
    double VentiAustritt = 0.0; ///< outlet area in m²
    QString Phase, MotorTyp, KurzBeschreibung, Beschreibung, PDFFile, TypCode, Betriebsanleitung;
    int MainCat = 0, SubCat = 0, SerieID = 0;
    QString Notification, Notification_PDF;
    bool Notification_Silent = false;
    QString Aufbauschema, AufbauPDF, ProduktInfo;
    bool Riementrieb = false;
    QString Logo;
    QString MainLWA;      ///< main sound type ("IN", "OUT", "CAS")
    double LOGFact = 0.0; ///< logarithmic sound factor
    TSoundData SoundAW, SoundNW;
    bool LogScale = false;
    std::unique_ptr<TDLData> DLDaten;
    TNominalData NominalData;
    std::unique_ptr<TKeCurves> NomCurves; ///< normal curves
    std::unique_ptr<TKeCurves> FixCurves; ///< fixed-voltage curves
    int CurveIndex = 0;   ///< current curve of the readout
    int CurvePoints = 27; ///< number of readout intervals
    int PointIndex = 0;   ///< readout point
};
