#pragma once
// The catalogue records of the fan component: plain value records that carry a fan's catalogue
// data between the component, its lists and the viewer. Each has Clear (the documented empty
// state) and Assign (a complete copy). Lists inside records (drawing texts, air-curtain steps,
// noise points) are held by value, so a copy is always deep and a record always has its list.
//
// Units unless a field says otherwise: current in A, power in kW, speed in 1/min, temperatures in
// °C, capacitor in µF; flows and pressures in the component's selected unit system.
// -1000 marks a missing temperature or octave band (kNoValue).

#include "curves/Octaves.h"
#include "fancomp/KesvanTypes.h"

#include <QString>
#include <cmath>
#include <vector>

/// Marks a temperature (or octave band) that the catalogue does not give.
inline constexpr double kNoValue = -1000.0;
/// Whether x is a given value rather than the kNoValue mark: it differs from the mark by more than
/// 1e-9. NaN is not given.
inline bool HasValue(double x)
{
    return std::abs(x - kNoValue) > 1e-9;
}

/// ErP data of a fan type or variant.
struct TERP {
    int Typ = 0; ///< ErP fan category; 2, 4, 7 are rated with total pressure; 0 = not rated
    double AirFlow = 0.0; ///< flow at the best-efficiency point
    double PressureStat = 0.0;
    double PressureTot = 0.0;
    int rpm = 0; ///< speed at the best-efficiency point
    int Grade_N = 0; ///< efficiency grade
    double eta = 0.0; ///< overall efficiency
    double InputPower = 0.0;
    int State = -1; ///< ErP state; -1 = none
    double Lot11 = 0.0; ///< motor efficiency under the motor regulation
    QString Lot11PDF; ///< document of that regulation's data
    double Velocity = 0.0; ///< outlet velocity at AirFlow

    /// Every field 0 or empty, State -1.
    void Clear() { *this = TERP(); }
};

/// Nominal (rating-plate) data of a fan type or variant, with two value sets for the fan's two
/// rated operating modes ("1" and "2").
struct TNominalData {
    QString U, U2; ///< rated voltage (text)
    QString f, f2; ///< rated frequency (text)
    double I1 = 0.0, I2 = 0.0;
    QString VoltAtI1, VoltAtI2;
    double P1 = 0.0, P2 = 0.0;
    double N1 = 0.0, N2 = 0.0;
    double FMT1 = 0.0, FMT2 = 0.0; ///< permissible medium temperature
    double minT1 = kNoValue, minT2 = kNoValue; ///< minimum medium temperature; kNoValue = not given
    double C = 0.0, C2 = 0.0; ///< capacitor
    double dpst1 = 0.0, dpst2 = 0.0; ///< minimum static pressure
    QString VoltAtNC; ///< mean voltage of the nominal curves
    double dI = 0.0; ///< current increase in %
    double IA_Fact = 0.0; ///< starting current ratio IA/IN
    QString IP; ///< protection class
    QString Comments;
    TERP ERP;
    double maxT = 0.0; ///< maximum permissible medium temperature
    double maxTdRate = 0.0; ///< temperature from which the permissible temperature is derated
    TControlType ControlTyp = ctVoltage;
    double ECminControl = 0.0, ECmaxControl = 0.0; ///< range of the EC control signal
    double ECNomSpeed = 0.0; ///< EC speed at ECmaxControl
    double Density = 0.0; ///< air density (kg/m³) at which the data hold
    QString EffClass;
    double KFactor = 0.0; ///< inlet-nozzle factor

    /// Every field to its empty value: texts empty, numbers 0, minT1/minT2 kNoValue, ERP cleared
    /// (State -1), ControlTyp ctVoltage.
    void Clear() { *this = TNominalData(); }
    /// Copy of every field, ERP included.
    void Assign(const TNominalData& Source) { *this = Source; }
};

/// One motor of an IEC-motor variant.
struct TMotorDaten {
    bool ExMot = false;
    QString Baugroesse; ///< frame size; non-empty means a motor is selected
    QString ArtNr;
    QString Polzahl; ///< number of poles (text)
    QString U;
    double f = 0.0; ///< frequency (Hz)
    double PAusl = 0.0; ///< power the motor is laid out for
    double eta = 1.0; ///< motor efficiency
    QString Bauform;
    QString Hersteller;
    QString ISOKlasse;
    QString IP;
    double PNenn = 0.0; ///< rated power (kW, or hp with PwrSystem puHP)
    double INenn = 0.0;
    double NNenn = 0.0; ///< rated speed (1/min)
    double maxN = 0.0; ///< maximum speed (1/min)
    double maxF = 0.0; ///< maximum frequency (Hz), see CalcMotorMaxFrequency
    double SF = 0.0; ///< service factor
    double Gewicht = 0.0; ///< weight (kg)
    double DWelle = 0.0; ///< shaft diameter
    QString MotSchutz;
    double etaRT = 0.0; ///< belt transmission efficiency given with the motor
    QString EffKlasse;
    double HK_Preis = 0.0;
    double max_Rabatt = 100.0; ///< largest discount in %
    bool Rabattfaehig = false;
    bool CalcEta = false; ///< the efficiency follows from the polynomial factA..factE
    QString HtID;
    double factA = 0.0, factB = 0.0, factC = 0.0, factD = 0.0, factE = 0.0;
    QString Zeichnungs_ID;
    QString ShortCut;
    QString PicID;
    QString PDFFile;
    QString AText;
    QString KBText;
    double Width = 0.0, Height = 0.0, Depth = 0.0;
    int ID = 0;
    TPowerSystem PwrSystem = puKW;
    int DBID = 0;
    QString EditingBy;
    bool DataChanged = false;

    /// Every field to its empty value; eta 1.0, max_Rabatt 100, PwrSystem puKW.
    void Clear() { *this = TMotorDaten(); }
    /// Copy of every field.
    void Assign(const TMotorDaten& Source) { *this = Source; }
    /// True when any field differs, EditingBy and DataChanged excepted. Texts compare exactly
    /// (letter case counts), numbers by value; a NaN on either side counts as different.
    bool Different(const TMotorDaten& Source) const;
    /// Sale price at Discount (%): HK_Preis when it or Discount is not above 0 or the motor is not
    /// discountable; else HK_Preis × (100 - min(Discount, max_Rabatt)) / 100 rounded to 2
    /// decimals. (Defined with the prices, Prices.cpp.)
    double SalePrice(double Discount) const;
};

/// One measured noise point of the sound data.
struct TNoiseRec {
    bool fVisible = false; ///< the point is shown
    double AnlParaM = 0.0; ///< system-parabola constant through the point
    double vol = 0.0;
    double dp = 0.0;
    double n = 0.0;
    double Noise = 0.0; ///< sound power level
};

/// Sound data of a fan type (one instance each for unweighted and A-weighted values).
struct TSoundData {
    TOctaves OctIN; ///< relative spectrum at the inlet
    TOctaves OctOUT; ///< at the outlet
    TOctaves OctCAS; ///< radiated by the casing
    std::vector<TNoiseRec> NoiseData;
    QString MainType; ///< "IN", "OUT" or "CAS"
    double LOGFact = 0.0;
    QString Info;

    /// The three spectra cleared, no noise points, MainType and Info empty, LOGFact 0.
    void ClearData();
    /// A complete copy of Source (spectra, noise points, MainType, LOGFact, Info).
    void Assign(const TSoundData& Source);
};

/// One text placed on a drawing.
struct TDrawItem {
    QString Content;
    int Orientation = 0;
    int FontSize = 0;
    int PositionX = 0;
    int PositionY = 0;

    void Assign(const TDrawItem& Source) { *this = Source; }
};

/// The drawing definition of a variant.
struct TDrawDatas {
    QString DrawingID;
    QString Picture;
    std::vector<TDrawItem> List; ///< the texts on the drawing, in order
    QString EditBy;

    /// Texts empty and no items.
    void Clear();
    /// The three texts and every item of Source, in Source's order.
    void Assign(const TDrawDatas& Source) { *this = Source; }
};

/// One speed step of a door air-curtain.
struct TTLSStep {
    int Step = 0;
    double Airflow = 0.0;
    double Noise = 0.0; ///< sound pressure at TTLSData::NoiseDistance
    double NoiseAtX = 0.0; ///< sound pressure at TTLSData::MyDistance
    QString HeatPower;
    QString DataSet1, DataSet2, DataSet3;
};

using TTLSSteps = std::vector<TTLSStep>;

/// Technical data of a door air-curtain variant.
struct TTLSData {
    QString Vari, Location, Application, Typ;
    QString Voltage, Frequency;
    double NoiseDistance = 0.0; ///< distance of the catalogue's sound pressure values (m)
    double MyDistance = 0.0; ///< distance the user asked for (m)
    double Fan_Power = 0.0;
    double Fan_Current = 0.0;
    int DataType = 0;
    QString Heat_Conn;
    QString InletTemp, PreTemp, RetTemp;
    bool Horizontal = false, Vertical = false, RevDoor = false;
    double min_MountingHeight = 0.0, max_MountingHeight = 0.0;
    double max_Length = 0.0, max_OutletHeight = 0.0, Length = 0.0;
    TTLSSteps TSteps; ///< speed steps in step order
};

/// Selection tolerance (percent and flow/pressure limits).
struct TToleranz {
    bool used = false;
    double minus = 0.0;
    double plus = 0.0;
    double minAF = 0.0, maxAF = 0.0;
    double mindp = 0.0, maxdp = 0.0;

    /// used False, minus and plus -1, the four limits 0. (A new record is all zero.)
    void Clear();
};

/// Filter of the catalogue search.
struct TSearchFilter {
    QString Freq, Phase, Motortype;
    int MotorID = 0;
    QString Serie, MainCat, SubCat, SerieID;
    int ERP_Status = 0;
    QString ExFan, Archiv, FanLimit, VoltLimit, ArtNoLimit;
    double minNGrade = 0.0;

    /// Every text empty, MotorID and ERP_Status -1, minNGrade 0.
    void Clear();
    /// Copies every field except minNGrade, which keeps its value.
    void Assign(const TSearchFilter& Source);
};

/// Space data of a fan grid.
struct TFGData {
    double FreeWidth = 0.0, FreeHeight = 0.0, FreeLength = 0.0;
    double FreeWOriginal = 0.0, FreeHOriginal = 0.0, FreeLOriginal = 0.0;
    QString Raster; ///< horizontal count, "x", vertical count
    int maxFanCount = 0, HCount = 0, VCount = 0;
    double minWidth = 0.0, minHeight = 0.0, minLength = 0.0;
    double maxWidth = 0.0, maxHeight = 0.0;
    bool ExtVentilation = false;
    TRailSystem RailSystem = rasNone;
    TGeoSystem GeoSystem = gsmm;
    bool ConstructionOK = false, WidthOK = false, HeightOK = false, Space4Plate = false;
    QString Voltage;

    /// Numbers 0, texts empty, RailSystem rasBoth, GeoSystem gsmm, ExtVentilation true, the four
    /// flags false.
    void Clear()
    {
        *this = TFGData();
        RailSystem = rasBoth;
        ExtVentilation = true;
    }
    /// Every field of Source.
    void Assign(const TFGData& Source) { *this = Source; }
};

/// One corner of a defined operating area.
struct TDefPoint {
    double vol = 0.0;
    double dp = 0.0;
};

/// One row of the NCC coefficients of a fan category.
struct TNCCValue {
    double minPower = 0.0;
    double N = 0.0;
    double A = 0.0;
    double B = 0.0;
    double X = 0.0;
};

using TNCCValues = std::vector<TNCCValue>;

/// The same as Data.Clear().
void ClearNominalData(TNominalData& Data);
/// Copies the three spectra and all noise points of Source into Dest; Dest's MainType, LOGFact and
/// Info stay as they are.
void CopySoundData(const TSoundData& Source, TSoundData& Dest);
/// Empties the noise points and clears the three spectra; MainType, LOGFact and Info stay.
void ClearSoundData(TSoundData& Data);
/// Copies every field of Source but its steps, then appends Source's steps (CopyTLSSteps).
void CopyTLSData(const TTLSData& Source, TTLSData& Dest);
/// Appends a copy of every step of Source to Target, in order; Target is not emptied first.
void CopyTLSSteps(const TTLSSteps& Source, TTLSSteps& Target);
/// maxF := f; when maxN, NNenn and f are all non-zero, maxF := f × maxN / NNenn rounded to the
/// nearest whole number with halves to even.
void CalcMotorMaxFrequency(TMotorDaten& Motor);
/// FreeWOriginal/FreeHOriginal/FreeLOriginal := FreeWidth/FreeHeight/FreeLength.
void KeepOriginalSpace(TFGData& Space);
/// Removes every NCC value record of the list.
void FreeNCCValues(TNCCValues& List);
/// Appends a copy of every record of Source to Target (Target is not emptied first).
void CopyNCCValues(const TNCCValues& Source, TNCCValues& Target);
