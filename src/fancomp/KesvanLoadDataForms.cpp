// TKesvan: the further forms of loading a fan type, by its type key alone within the search
// filter, and with the curves for a given variant. They read the same rows as the main form,
// but leave the data prefix of belt drives and the standard operating points alone.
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
    Clear();
    const bool wasOpen = KesvanDBCom->Connected();
    if (!wasOpen && !StartKesvanConn())
        return;
    ConnectionRestorer restore(*this, wasOpen);
    if (!ArtQuery->isOpen())
        ArtQuery->Open();

    // Within the search filter when there is one; neither frequency nor motor key.
    const QString key = QuoteForProvider(vTyp, Provider());
    const QString condition = SF_WhereStr.isEmpty() ? QStringLiteral(" WHERE vtyp=") + key
                                                    : SF_WhereStr + QStringLiteral(" AND vtyp=") + key;
    TDQuery->close();
    TDQuery->setSql(TypeRowSql(MyConnection(), condition));
    TDQuery->Open();
    TDQuery->first();
    if (!TDQuery->eof()) {
        fDataLoaded = true;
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
    }
    TDQuery->close();
    LoadSecondDataSet();
}
