#pragma once
// Test access to the fan-type state that the curve and noise loaders read (written in the program
// by the fan-type loader), and a helper that loads one fan type's curves and noise from a sample
// catalogue the way the fan-type loader does.

#include "fancomp/Kesvan_Comp.h"
#include "sample_catalogue.h"

#include <QString>
#include <gtest/gtest.h>

struct TKesvanCurveTestAccess {
    static QString& lineKey(TKesvan& k) { return k.fLineKey; }
    static QString& noiseKey(TKesvan& k) { return k.fNoiseKey; }
    static int& motorKey(TKesvan& k) { return k.fMotorID; }
    static QString& motorTyp(TKesvan& k) { return k.fMotorTyp; }
    static bool& archived(TKesvan& k) { return k.farchiviert; }
    static bool& beltDrive(TKesvan& k) { return k.fRiementrieb; }
    static bool& dataLoaded(TKesvan& k) { return k.fDataLoaded; }
    static double& outletArea(TKesvan& k) { return k.fVentiAustritt; }
    static TNominalData& nominal(TKesvan& k) { return k.gNominalData; }
    static TSoundData& soundAW(TKesvan& k) { return k.fSoundAW; }
    static TSoundData& soundNW(TKesvan& k) { return k.fSoundNW; }
    static QString& mainLWA(TKesvan& k) { return k.fMainLWA; }
    static double& logFact(TKesvan& k) { return k.fLOGFact; }
    /// Reads the catalogue curves with the one statement over heads and points together.
    static void loadJoinedCurves(TKesvan& k)
    {
        k.fLineField->Clear();
        k.fFixedLF->Clear();
        k.fInfoLF->Clear();
        k.LoadJoinedCatalogueCurves();
    }
    /// Reads Key's catalogue curves as the second data set's nominal and fixed-voltage sets: heads
    /// and points apart, or (Joined) with the statements over both tables.
    static void loadSecondSetCurves(TKesvan& k, const QString& Key, bool Joined)
    {
        k.SecDataSet().NomCurves->Clear();
        k.SecDataSet().FixCurves->Clear();
        if (Joined)
            k.LoadJoinedSDSCatalogueCurves(Key);
        else
            k.LoadSDSCatalogueCurves(Key);
    }
};

namespace curvetest {

using A = TKesvanCurveTestAccess;

/// The type row's keys and flags that the loaders read.
struct TypeRow {
    QString vtyp, frequenz, lineKey, noiseKey, motorTyp;
    int motorId = 0;
    bool archived = false, belt = false;
    double outletArea = 0.0;
};

/// Every type row of the catalogue in f, in vtyp and frequency order.
inline std::vector<TypeRow> typeRows(const sampletest::CatalogueFolder& f)
{
    std::vector<TypeRow> out;
    const QStringList fields = {QStringLiteral("vtyp"), QStringLiteral("Frequenz"), QStringLiteral("LineField"),
                                QStringLiteral("NoiseData"), QStringLiteral("Motortyp"), QStringLiteral("MotorID"),
                                QStringLiteral("archiviert"), QStringLiteral("Riementrieb"),
                                QStringLiteral("VentiAustritt")};
    for (const QStringList& r : sampletest::rows(
             f, "SELECT vtyp, Frequenz, LineField, NoiseData, Motortyp, MotorID, archiviert, Riementrieb, "
                "VentiAustritt FROM Typdaten ORDER BY vtyp, Frequenz", fields)) {
        TypeRow t;
        t.vtyp = r[0];
        t.frequenz = r[1];
        t.lineKey = r[2];
        t.noiseKey = r[3];
        t.motorTyp = r[4];
        t.motorId = r[5].toInt();
        t.archived = r[6] == QStringLiteral("True");
        t.belt = r[7] == QStringLiteral("True");
        t.outletArea = r[8].toDouble();
        out.push_back(t);
    }
    return out;
}

/// The type row of vtyp (and frequency, when given); fails the test when there is none.
inline TypeRow typeRow(const sampletest::CatalogueFolder& f, const QString& vtyp, const QString& frequenz = QString())
{
    for (const TypeRow& t : typeRows(f))
        if (t.vtyp == vtyp && (frequenz.isEmpty() || t.frequenz == frequenz))
            return t;
    ADD_FAILURE() << "no type row " << vtyp.toStdString();
    return TypeRow();
}

/// Connects k to the catalogue in f (read-only, the data set's password).
inline void connect(TKesvan& k, const sampletest::CatalogueFolder& f)
{
    sampletest::connectReadOnly(k, f);
}

/// Sets the type row's state as the fan-type loader would and runs the curve and noise loaders
/// in its order; the fan type then counts as loaded (RecalcLineData reloads it).
inline void load(TKesvan& k, const TypeRow& t)
{
    A::lineKey(k) = t.lineKey;
    A::noiseKey(k) = t.noiseKey;
    A::motorKey(k) = t.motorId;
    A::motorTyp(k) = t.motorTyp;
    A::archived(k) = t.archived;
    A::beltDrive(k) = t.belt;
    A::outletArea(k) = t.outletArea;
    A::dataLoaded(k) = true;
    k.LoadDLDaten();
    k.LoadLineField();
    k.LoadNoiseData();
}

} // namespace curvetest
