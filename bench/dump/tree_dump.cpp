// Prints the catalogue tree of a sample data set, every node and fan type with every field it
// reads from the catalogue (numbers with all their digits), one line each, so that two builds'
// trees can be compared with diff.
//
//   tree_dump --catalogue <folder of a generated sample>
#include "common/BenchCatalogue.h"
#include "fancomp/ListOfFans.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Seventeen significant digits let every double round-trip exactly, so two builds that differ only
// in the last bit still show up in a diff.
QString num(double v)
{
    return QString::number(v, 'g', 17);
}

// Writes one indented line per fan, its fields joined by '|' in a fixed order, so the same field
// always sits in the same column for diff.
void dumpFan(const TFanListItem& f)
{
    const QStringList parts{ QStringLiteral("fan"), QString::number(f.FMotorID), QString::number(f.FMainCat),
        QString::number(f.FSubCat), QString::number(f.FSerieID), QString::number(f.FArchiv), QString::number(f.FEx),
        QString::number(f.FAmca), QString::number(f.FBeltDrive), f.FvTypAnzeige, f.FvTyp, f.FDisplayTyp, f.FFrequency,
        f.FMotortype, f.FPhase, f.FSerie, f.FVoltage, f.FSearchVoltage, f.FCodes, f.FShortDescription, f.FDescription,
        QString::number(f.FERPState), num(f.fmaxAirflow), num(f.fmaxPressure), f.fPicFile, num(f.FStrut),
        num(f.FTopRailSize), num(f.FBottomRailSize), num(f.FExtVentSize), QString::number(f.FImpellerSize),
        num(f.FmechanicalWidth), num(f.FmechanicalHeight), num(f.FmechanicalLength), num(f.FAirSpaceWidth),
        num(f.FAirSpaceHeight), num(f.FAirSpaceLength), num(f.FmaxOversize), num(f.FmaxOversizeWidth),
        num(f.FmaxOversizeHeight), num(f.FOffsetWidth), num(f.FOffsetHeight), f.fRaster,
        QString::number(f.fmaxHorizontal), QString::number(f.fmaxVertical), QString::number(f.fmaxCount) };
    std::printf("    %s\n", qPrintable(parts.join(u'|')));
}

// Walks the tree depth-first: the node's own line first, then its fans, then each sub-node at
// depth plus one, so the output order follows the list order at every level.
void dumpNode(const TCatListItem& n, int depth)
{
    const QStringList parts{ QStringLiteral("node"), QString::number(depth), QString::number(n.FCategorie),
        n.FAllowedIEC, n.FCatText, n.FSeriesName, QString::number(n.FShowBoxSize), QString::number(n.FShowRail),
        QString::number(n.FShowExtVent), QString::number(n.FShowRTPos), n.FPicFile, n.FCodes, n.FApps, n.FFrequenz,
        n.FMotor, n.FPhase, n.FMainVoltage };
    std::printf("%s\n", qPrintable(parts.join(u'|')));
    // Fans are printed before sub-nodes, so each fan line sits directly under its own node's line.
    for (int i = 0; i < n.FanList->Count(); ++i)
        dumpFan(*n.FanList->GetItem(i));
    for (int i = 0; i < n.SubItems->Count(); ++i)
        dumpNode(*n.SubItems->GetItem(i), depth + 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--catalogue"));
    // The flag needs a following value; a missing flag or a missing folder gives exit code 2.
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: tree_dump --catalogue <folder>\n");
        return 2;
    }
    TListOfFans tree;
    bench::connectTree(tree, bench::sampleConnection(args[at + 1]));
    // Exit code 1 is kept for a catalogue that does not load, with the tree's own error text on
    // stderr.
    if (!tree.LoadFanList()) {
        std::fprintf(stderr, "%s\n", qPrintable(tree.LastError()));
        return 1;
    }
    // Top-level categories start at depth 0.
    for (int i = 0; i < tree.Count(); ++i)
        dumpNode(*tree.GetItem(i), 0);
    return 0;
}
