#pragma once
// TSecondDS: the connected second data set of a fan type, another type row of the catalogue (the
// same fan at its other mains frequency, for example) named by the type row's "Connect_" columns.
// The component keeps one (SecDataSet) and offers its curves and sound data through a cursor of
// their own. Units as the component's own data: flows and pressures in the selected units with the
// arrangement's factors.

#include "curves/DLData.h"
#include "curves/KeCurves.h"
#include "fancomp/DefAreas.h"
#include "fancomp/KesvanRecords.h"

#include <QString>

#include <memory>

struct TSecondDS {
    bool HasData = false; ///< the connected row was found
    QString vTyp;         ///< key of the connected fan type
    QString Frequenz;     ///< its frequency key
    int MotorID = -1;     ///< its motor key; below 0: no second data set
    QString vTypAnzeige, TypAnzeige, Spg_Variante;
    bool archiviert = false, ExVentilator = false, ErPField = false;
    double VentiAustritt = 0.0; ///< outlet area, m²
    QString Phase, MotorTyp, KurzBeschreibung, Beschreibung, PDFFile, TypCode, Betriebsanleitung;
    int MainCat = 0, SubCat = 0, SerieID = 0;
    QString Notification, Notification_PDF;
    bool Notification_Silent = false;
    QString Aufbauschema, AufbauPDF, ProduktInfo;
    bool Riementrieb = false;
    QString Logo;
    QString MainLWA;      ///< main sound type "IN", "OUT" or "CAS"
    double LOGFact = 0.0; ///< speed law of the sound power, dB per decade of speed
    TSoundData SoundAW;   ///< A-weighted sound data
    TSoundData SoundNW;   ///< unweighted sound data
    bool LogScale = false;
    std::unique_ptr<TDLData> DLDaten = std::make_unique<TDLData>(); ///< dimensionless characteristic
    TNominalData NominalData;
    std::unique_ptr<TDefAreas> DefinedAreas = std::make_unique<TDefAreas>(); ///< defined operating areas
    std::unique_ptr<TKeCurves> NomCurves = std::make_unique<TKeCurves>(); ///< normal curves
    std::unique_ptr<TKeCurves> FixCurves = std::make_unique<TKeCurves>(); ///< fixed-voltage curves
    int CurveIndex = 0;   ///< current curve of the readout
    int CurvePoints = 27; ///< number of readout intervals
    int PointIndex = 0;   ///< readout point 0 .. CurvePoints
};
