// Gathering the data sheet's state and pictures from the viewer, making the sheet, saving it as a
// PDF, and the preview after the print options (mouse input blocked while the sheet is built).
#include "DatasheetPrint.h"
#include "ProgramLogo.h"
#include "UserMessages.h"

#include "AppData.h"
#include "FormPrintOptions.h"
#include "FormViewer.h"
#include "SheetPictures.h"
#include "base/WKAppInfo.h"
#include "base/WKInputBlock.h"
#include "base/WKLanguage.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/ListOfFans.h"
#include "platform/report/ReportPreview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

using namespace Qt::StringLiterals;

// Creates the viewer's data sheet report on first use and stores it in the viewer's parts, so
// every later call returns that same object.
TDatasheetReport& DatasheetReportOf(TFormViewer& viewer)
{
    // A reference to the stored pointer, so assigning the new report below fills the viewer's own
    // slot rather than a local copy.
    TDatasheetReport*& report = viewer.Parts().Datasheet;
    if (!report)
        report = new TDatasheetReport(&viewer);
    return *report;
}

// Copies project, settings, units and operating point into a fresh state. Fan and variant fields
// are filled only when a fan or variant is selected; otherwise they keep their defaults.
TDatasheetState GatherDatasheetState(const TFormViewer& viewer, const TAppData& app)
{
    TDatasheetState s;
    s.Project = app.ProjectData;
    s.Address = app.Settings.Address;
    // Only a forwarding lambda is stored, so texts are translated when the sheet asks for them.
    s.Translate = [](const QString& t) { return TranslateText(t); };
    s.Today = TranslateConstant(u"$CN_TODAY"_s, app.LanguageID);
    s.ProgramVersion = TWKAppInfo().GetAppVersion();
    s.DataVersion = app.DataVersion;
    s.VolumeUnitText = app.VolumeUnitText;
    s.PressureUnitText = app.PressureUnitText;
    s.SoundUnitText = app.SoundUnitText;
    s.SoundPowerSymbolHTML = app.SoundPowerSymbolHTML;
    s.Octaves = viewer.OctaveRows();
    s.Fixed = viewer.Arretiert();
    s.OPResult = viewer.OPResult();

    TKesvan& k = viewer.Kesvan();
    s.Density = k.Density();
    s.MainOctTyp = k.MainOct().Typ;
    s.MainLWA = k.MainLWA();
    s.SecondND = k.SecDataSet().NominalData;
    s.sVol = k.MainOP().sVol;
    s.sdp = k.MainOP().sdp;
    // The braced list fills the OP members by position, so its order must match the declaration
    // order of that struct's members.
    const TOperatingPoint& op = k.rMainOP();
    s.OP = { op.Vol, op.dp, op.dp_dyn, op.eta_stat, op.eta_tot, op.P, op.I, op.N, op.Lw, op.Control, op.Velocity,
             op.SFP };

    // The series name is left at its default when the fan has no parent.
    if (const TFanListItem* fan = viewer.SelFan()) {
        s.MotorType = fan->FMotortype;
        if (fan->FParent)
            s.SeriesName = fan->FParent->FSeriesName;
    }
    if (const TVariante* v = viewer.SelVar()) {
        s.Variant = v;
        s.Bezeichnung = v->Bezeichnung;
        s.KdArtNr = v->KdArtNr;
        s.FanWeight = v->FanWeight;
        s.ApproWeight = v->ApproWeight;
        s.ND = v->fNenndaten;
    }
    return s;
}

TDatasheetPictures GatherDatasheetPictures(const TFormViewer& viewer, const TAppData& app)
{
    TDatasheetPictures p;
    // The check on ResFolder keeps an empty resource folder from turning the path into a bare
    // "logo.png" looked up relative to the working directory.
    const QString logo = app.ResFolder + u"logo.png"_s;
    if (!app.ResFolder.isEmpty() && QFileInfo(logo).isFile())
        p.Logo.load(logo);
    // Without a logo file of its own (or an unreadable one) the page header shows the program's logo.
    if (p.Logo.isNull())
        p.Logo = ProgramLogo(QSize(600, 160)).toImage();
    const TVariante* v = viewer.SelVar();
    const TFanListItem* fan = viewer.SelFan();
    // Without a selected variant and fan only the logo is set; the category, drawing and wiring
    // pictures stay null.
    if (!v || !fan)
        return p;
    TSheetPictures read = ReadSheetPictures(app, *v, *fan);
    p.Category = std::move(read.Category);
    p.Drawing = std::move(read.Drawing);
    p.Wiring = std::move(read.Wiring);
    return p;
}

// Returns nullptr when no variant or fan is selected. FetchPictures runs before the pictures are
// gathered, so whatever it provides can be read in the same call.
std::unique_ptr<TDatasheet> MakeDatasheet(const TFormViewer& viewer, const TAppData& app, const TDatasheetSources& sources)
{
    if (!viewer.SelVar() || !viewer.SelFan())
        return nullptr;
    TDatasheetState state = GatherDatasheetState(viewer, app);
    if (sources.OfferComment)
        state.BOMComment = sources.OfferComment();
    if (sources.FetchPictures)
        sources.FetchPictures();
    TDatasheetPictures pictures = GatherDatasheetPictures(viewer, app);
    pictures.Chart = sources.Chart;
    return std::make_unique<TDatasheet>(std::move(state), std::move(pictures));
}

bool SaveDatasheetPdf(const TFormViewer& viewer, const TAppData& app, const QString& path, QString* error,
                      const TDatasheetSources& sources)
{
    const auto sheet = MakeDatasheet(viewer, app, sources);
    if (!sheet) {
        // The error pointer may be null; the message is written only when there is somewhere to
        // put it.
        if (error)
            *error = u"no variant is selected: there is no data sheet to save"_s;
        return false;
    }
    // The variant's Bezeichnung is passed on as the PDF's title.
    return fs::report::exportPdf(sheet->Layout(), path, error, sheet->State().Bezeichnung);
}

void PrintDatasheet(TFormViewer& viewer, TAppData& app, QWidget* parent, const TDatasheetSources& sources)
{
    if (!viewer.SelVar() || !viewer.SelFan())
        return;
    TFormPrintOptions options(parent);
    options.Load(app.ProjectData);
    if (options.exec() != QDialog::Accepted)
        return;
    // The chosen options are written into the project data before the sheet is made, so
    // GatherDatasheetState copies them with the project.
    options.Store(app.ProjectData);

    fs::report::Layout layout;
    QString title;
    QString note;
    {
        // Mouse input is dropped while the sheet is prepared, also when the preparation throws.
        const TWKMouseBlock block;
        const auto sheet = MakeDatasheet(viewer, app, sources);
        if (!sheet)
            return;
        title = u"Datenblatt "_s + sheet->State().Bezeichnung;
        layout = sheet->Layout();
        note = MissingPicturePagesNote(app.ProjectData, sheet->Pictures(), sheet->State().Bezeichnung);
    }
    if (!note.isEmpty()) {
        // A ShowNote hook, when set, takes the place of the message box.
        if (sources.ShowNote)
            sources.ShowNote(note);
        else
            QMessageBox::information(parent, u"Datenblatt"_s, note);
    }
    fs::report::ReportPreview preview(std::move(layout), title, parent);
    preview.AskPdfPath = [&preview, title] {
        QString path = QFileDialog::getSaveFileName(&preview, u"Als PDF speichern"_s, title + u".pdf"_s,
                                                    u"PDF (*.pdf)"_s);
        // An empty path means the dialog was cancelled. ".pdf" is added only when the name has no
        // suffix at all, so "Datenblatt X" becomes "Datenblatt X.pdf", while "a.b" is kept as it
        // is.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += u".pdf"_s;
        return path;
    };
    preview.ShowError = [&preview](const QString& why) {
        QMessageBox::warning(&preview, u"Datenblatt"_s, GermanDetail(why));
    };
    const TPreviewButtons b = DatasheetReportOf(viewer).PreviewButtons();
    preview.ShowCommands(b.testFlag(TPreviewButton::pbPrint), b.testFlag(TPreviewButton::pbZoom),
                         b.testFlag(TPreviewButton::pbNavigator),
                         b.testFlag(TPreviewButton::pbExport) || b.testFlag(TPreviewButton::pbExportQuick));
    preview.exec();
}
