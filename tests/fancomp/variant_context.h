#pragma once
// A variant-load context on a sample catalogue: the holder with its connection open and the
// article query the component keeps ("Artikel" in article-number order).

#include "fancomp/KesvanVariants.h"
#include "sample_holder.h"

#include <memory>

namespace samplehold {

struct VariantSetup {
    std::unique_ptr<TWKADOCom> com;
    std::unique_ptr<TWKADOQuery> art;
    TVariantLoadContext ctx;
};

/// A context for the fan type vTyp / Frequenz (release code TAR, motor maker MotorID with motor
/// type MotorTyp) on the catalogue below folder.
inline std::unique_ptr<VariantSetup> variantSetup(
    const SampleFolder& folder, const char* vTyp, const char* Frequenz, int MotorID = 0, const char* MotorTyp = "EC")
{
    auto s = std::make_unique<VariantSetup>();
    s->com = holderOn(folder);
    EXPECT_NE(s->com->StartConn2(), dcsNone);
    s->art = std::make_unique<TWKADOQuery>();
    s->art->setConnection(s->com->ADOConnection());
    s->art->setSql(QStringLiteral("SELECT * FROM Artikel ORDER By Artikelnummer"));
    s->art->Open();
    TVariantLoadContext& c = s->ctx;
    c.ADOCom = s->com.get();
    c.ArtQuery = s->art.get();
    c.vTyp = QString::fromUtf8(vTyp);
    c.Frequenz = QString::fromUtf8(Frequenz);
    c.MotorID = MotorID;
    c.MotorTyp = QString::fromUtf8(MotorTyp);
    c.ActiveCode = QStringLiteral("TAR");
    return s;
}

inline std::unique_ptr<VariantSetup> variantSetup(
    const char* vTyp, const char* Frequenz, int MotorID = 0, const char* MotorTyp = "EC")
{
    return variantSetup(smallData(), vTyp, Frequenz, MotorID, MotorTyp);
}

} // namespace samplehold
