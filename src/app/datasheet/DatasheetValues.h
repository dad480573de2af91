#pragma once
// The values and data sets of the data sheet, computed from a plain state (gathered from the
// viewer when the user prints): the variables the sheet's memos name ("[Project]", "[BPV_1]",
// "[ND_U1_Value]", ...), the rows of the sound table ("Oktaven") and of the article list
// ("Accessories").
//
// Texts that come from the user or the catalogue are handed to the report as plain text (escaped
// there); only the program's own titles ("q<sub>V</sub>", "P<sub>e</sub> [kW]") are markup, and
// catalogue parts inside them are escaped here.

#include "AppData.h"
#include "ViewerLists.h"
#include "base/WKAddress.h"
#include "curves/OperatingPoint.h"
#include "fancomp/KesvanRecords.h"
#include "fancomp/KesvanTypes.h"
#include "platform/report/ReportModel.h"

#include <QColor>
#include <QString>

#include <functional>
#include <vector>

class TAccessory;
class TVariante;

/// The values of the rounded main operating point the sheet prints (SFP in W·s/m³).
struct TDatasheetOP {
    double Vol = 0, dp = 0, dp_dyn = 0, eta_stat = 0, eta_tot = 0, P = 0, I = 0, N = 0, Lw = 0, Control = 0,
           Velocity = 0, SFP = 0;
};

/// Everything the data sheet's values are computed from.
struct TDatasheetState {
    TProjectData Project;
    TAddress Address;
    QString MotorType;  ///< fan entry's motor type: "AC" and "EC" get nominal and operating-point values
    QString SeriesName; ///< the fan entry's category series name
    QString Bezeichnung, KdArtNr;
    double FanWeight = 0;
    bool ApproWeight = false;
    TNominalData ND;       ///< the variant's nominal data
    TNominalData SecondND; ///< the fan type's second data set's nominal data
    TDatasheetOP OP;       ///< rounded main operating point
    double sVol = 0, sdp = 0; ///< requested airflow and pressure
    bool Fixed = false;       ///< the operating point is fixed
    TProcessOPResult OPResult = popNotReached;
    double Density = 0;
    QString MainOctTyp, MainLWA;
    QString ProgramVersion, DataVersion;
    QString VolumeUnitText = QStringLiteral("m³/h"), PressureUnitText = QStringLiteral("Pa");
    QString SoundUnitText, SoundPowerSymbolHTML;
    QString Today;      ///< the translation's date constant
    QString BOMComment; ///< the bill of materials' comment
    std::vector<TOctaveRow> Octaves;
    const TVariante* Variant = nullptr; ///< its fan article and accessories (not owned)
    /// The translation; unset: texts unchanged.
    std::function<QString(const QString&)> Translate;

    QString T(const QString& s) const { return Translate ? Translate(s) : s; }
    /// The requested point is shown: fixed and not reached.
    bool ShowRequestedPoint() const { return Fixed && OPResult != popReached; }
    /// The operating point holds a result; without one its rows stay empty, without their units
    /// (a fixed point then says "nicht erreicht" in its first row), instead of printing zeros.
    bool HasOPResult() const { return IsOperatingPointResult(OP.Vol, OP.dp); }
};

/// The value of a variable of the data sheet; a name no rule serves gives the empty text.
fs::report::ReportValue DatasheetValue(const TDatasheetState& s, const QString& name);

/// The variant has a second nominal data set: VoltAtI2, U2 or f2 given, or C2, I2, P2, N2, FMT2
/// above 0, or minT2 given, or dpst2 above 0.
bool HasSecondNominalData(const TNominalData& nd);

/// The sound table: a header row, then one row per sound row up to the first without caption.
class TOctaveDataSet : public fs::report::ReportDataSet {
public:
    explicit TOctaveDataSet(const TDatasheetState& s)
        : s_(s)
    {
    }
    void first() override { cur_ = -1; }
    void next() override;
    bool eof() override { return cur_ >= int(s_.Octaves.size()); }
    fs::report::ReportValue value(const QString& field) override;
    /// -1 on the header row.
    int Row() const { return cur_; }
    /// The 63 Hz column is shown: some row has a 63 Hz value, or (a point without levels) its
    /// catalogue spectrum has one.
    bool Found63Hz() const;

private:
    const TDatasheetState& s_;
    int cur_ = -1;
};

/// The article list: the variant's fan article first, then its ordered accessories that are not
/// included in the main article, in list order. An article is named by its translated text key,
/// else by its designation; a fan article with neither by its variant's designation.
class TAccessoryDataSet : public fs::report::ReportDataSet {
public:
    explicit TAccessoryDataSet(const TDatasheetState& s)
        : s_(s)
    {
    }
    void first() override;
    void next() override;
    bool eof() override;
    fs::report::ReportValue value(const QString& field) override;
    /// Colour of the current row: black, grey ($888888) for an alternative.
    QColor PrintColor() const { return color_; }

private:
    const TAccessory* current() const;
    void skipToOrdered();
    const TDatasheetState& s_;
    int cur_ = -1;
    QColor color_ = Qt::black;
};
