// TKesvan: the component's own catalogue connection.
#include "base/WKADOScopes.h"
#include "fancomp/KesvanScopes.h"
#include "fancomp/Kesvan_Comp.h"

bool TKesvan::StartKesvanConn()
{
    const bool opened = KesvanDBCom->StartConn();
    if (opened) {
        ArtQuery->close();
        ArtQuery->setSql(QStringLiteral("SELECT * FROM Artikel ORDER By Artikelnummer"));
        ArtQuery->Open();
        ArtQuery->first();
    }
    return opened;
}

void TKesvan::StopKesvanConn()
{
    ArtQuery->close();
    KesvanDBCom->StopConn(dcsNew);
}

void TKesvan::GetDBVersionInfo(QString& DBVersion, QString& DBDate)
{
    DBVersion.clear();
    DBDate.clear();
    // Restore the state found: a connection that was open (with ArtQuery on it) stays open.
    const TWKConnScope conn(*KesvanDBCom);
    if (!conn.IsOpen())
        return;
    const ClosingQuery closing(*ADOTemp);
    ADOTemp->setSql(QStringLiteral("SELECT * FROM Version ORDER BY OrderPos DESC"));
    ADOTemp->Open();
    if (!ADOTemp->eof()) {
        DBVersion = ADOTemp->AsString(QStringLiteral("Version"), QString());
        DBDate = ADOTemp->AsString(QStringLiteral("Datum"), QString());
    }
}
