// TKesvan: the further forms of loading a fan type, by its type key alone within the search
// filter, and with the curves for a given variant. They read the same rows as the main form,
// but leave the data prefix of belt drives and the standard operating points alone. Like the main
// form they run in the shared load frame: a failed load leaves the component cleared and the
// connection as it was found, and LoadError says why nothing was loaded.
#include "base/WKDBConn.h"
#include "fancomp/KesvanLoadRows.h"
#include "fancomp/Kesvan_Comp.h"

void TKesvan::LoadData(const QString& vTyp)
{
    LoadDataByTypeKey(vTyp, false, 0);
}

void TKesvan::LoadData4LineField(const QString& vType, int myVarIndex)
{
    LoadDataByTypeKey(vType, true, myVarIndex);
}

void TKesvan::LoadDataByTypeKey(const QString& vTyp, bool ForLineField, int VarIndex)
{
    // Within the search filter when there is one; neither frequency nor motor key.
    const QString key = QuoteForProvider(vTyp, Provider());
    const QString condition = SF_WhereStr.isEmpty() ? QStringLiteral(" WHERE vtyp=") + key
                                                    : SF_WhereStr + QStringLiteral(" AND vtyp=") + key;
    const QString notFound = SF_WhereStr.isEmpty()
        ? QStringLiteral("Fan type \"%1\" not found in the catalogue").arg(vTyp)
        : QStringLiteral("Fan type \"%1\" not found in the catalogue within the search filter").arg(vTyp);
    RunTypeLoad(condition, {}, notFound, [this, ForLineField, VarIndex] {
        // These forms do not give belt drives a data prefix.
        const QString prefix = fDataPrefix;
        ReadTypeRow();
        fDataPrefix = prefix;
        LoadNCCValues();
        LoadGlobalNominalData();
        LoadDLDaten();
        LoadAddFiles();
        if (ForLineField)
            fVarianten->LoadFromDB(VarIndex);
        else
            fVarianten->LoadFromDB();
        if (ForLineField || fLoadOptions == loAll) {
            fVarianten->SetTLSDistance(NoiseDistance());
            LoadLineField();
            LoadNoiseData();
            LoadDefinedArea();
        }
    });
}
