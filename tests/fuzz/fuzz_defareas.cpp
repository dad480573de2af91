// Fuzz target of the defined areas of a characteristic chart: areas as the catalogue defines them
// (kind, definition, type and points, every double bit pattern included) and duties tested
// against them.
//
// Input: one byte for the unit system and the flags, 16 bytes per duty (two raw doubles, four
// duties), then per area one byte for its kind, definition and type, one for its point count
// (0 .. 15) and 16 bytes per point, until the input ends.
//
// Properties checked besides "no crash, no undefined behaviour":
// - an empty list allows every duty;
// - "FREE" fields, fields of type "ErP" and areas without points never change the result;
// - with OnlyBP only the limit parabolas count: fields never change that result;
// - a duty refused with only the parabolas is refused with all areas;
// - the polygon test of a field repeats its answer for the same point.
#include "FuzzSupport.h"

#include "fancomp/DefAreas.h"

#include <QStringList>

namespace {

const char* const kVariants[] = {"FIELD", "BP", "OTHER", ""};
const char* const kDefinitions[] = {"INC", "EXC", "FREE", "LEFT", "RIGHT", ""};

void addArea(TDefAreas& areas, std::uint8_t kind, const std::vector<TDefPoint>& points)
{
    TDefArea* a = areas.AddItem();
    a->Variante = QString::fromLatin1(kVariants[kind % 4]);
    a->Definition = QString::fromLatin1(kDefinitions[(kind / 4) % 6]);
    a->FieldTyp = (kind & 0x80) != 0 ? QStringLiteral("ErP") : QString();
    a->Points = points;
}

/// The areas that never count: free fields, ErP fields and areas without points.
bool neverCounts(std::uint8_t kind, std::size_t points)
{
    const bool field = kind % 4 == 0;
    return points == 0 || (field && (kind / 4) % 6 == 2) || (field && (kind & 0x80) != 0);
}

bool isField(std::uint8_t kind)
{
    return kind % 4 == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fsfuzz::Input in(data, size);
    const std::uint8_t flags = in.byte();
    const TUnitSystem units = TUnitSystem(flags % 4);
    TDefPoint duties[4];
    for (TDefPoint& d : duties)
        d = {in.rawDouble(), in.rawDouble()};

    TDefAreas all;     // every area
    TDefAreas counted; // without the areas that never count
    TDefAreas noFields; // without any field
    std::size_t read = 1 + 4 * 16;
    int areas = 0;
    while (read < size && areas < 32) {
        const std::uint8_t kind = in.byte();
        const int count = in.byte() % 16;
        read += 2 + std::size_t(count) * 16;
        std::vector<TDefPoint> points;
        for (int i = 0; i < count; ++i)
            points.push_back({in.rawDouble(), in.rawDouble()});
        addArea(all, kind, points);
        if (!neverCounts(kind, points.size()))
            addArea(counted, kind, points);
        if (!isField(kind))
            addArea(noFields, kind, points);
        ++areas;
        if (!points.empty() && isField(kind)) {
            std::vector<TDefPoint> closed = points;
            closed.push_back(points.front());
            const int last = int(closed.size()) - 1;
            for (const TDefPoint& d : duties)
                FS_FUZZ_CHECK(PointInPolygon(closed, last, d) == PointInPolygon(closed, last, d), "polygon test not repeatable");
        }
    }

    const TDefAreas empty;
    for (const TDefPoint& d : duties) {
        for (const bool onlyBP : {false, true}) {
            FS_FUZZ_CHECK(empty.CheckOP(d.vol, d.dp, units, onlyBP), "an empty list refused a duty");
            const bool a = all.CheckOP(d.vol, d.dp, units, onlyBP);
            FS_FUZZ_CHECK(a == counted.CheckOP(d.vol, d.dp, units, onlyBP),
                "free, ErP or empty areas changed the result for (%g, %g)", d.vol, d.dp);
            if (onlyBP)
                FS_FUZZ_CHECK(a == noFields.CheckOP(d.vol, d.dp, units, true),
                    "a field changed the parabola test for (%g, %g)", d.vol, d.dp);
        }
        if (!all.CheckOP(d.vol, d.dp, units, true))
            FS_FUZZ_CHECK(!all.CheckOP(d.vol, d.dp, units, false), "refused by a parabola, allowed with all areas");
    }
    return 0;
}
