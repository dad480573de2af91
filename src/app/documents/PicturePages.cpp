// MakeViewerDocumentHooks: the hooks that fill the viewer's drawing, wiring-diagram and
// mounting-scheme pages with their pictures, fitted to the page.
#include "PicturePages.h"

#include "AppData.h"
#include "BackgroundFetch.h"
#include "FormViewer.h"
#include "DownloadAndAccessoryPages.h"
#include "ViewerDrawings.h"
#include "ViewerPictureControls.h"
#include "fancomp/Kesvan_Comp.h"

#include <QLabel>
#include <QLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The picture label of a page in its slot of the viewer's parts, created there when the slot is
// empty, filling the page. It fits its picture again at every change of its size, also when its
// page is shown after the picture was given.
TFittedPictureLabel* pictureLabel(TFittedPictureLabel*& slot, QWidget* page, const QString& name)
{
    if (slot)
        return slot;
    auto* label = new TFittedPictureLabel(page);
    label->setObjectName(name);
    if (page->layout())
        page->layout()->addWidget(label);
    slot = label;
    return label;
}

TFittedPictureLabel* drawingLabel(TFormViewer& viewer)
{
    return pictureLabel(viewer.Parts().Drawing, viewer.DrawingPage(), QStringLiteral("ImageDrawingProg"));
}

TFittedPictureLabel* wiringLabel(TFormViewer& viewer)
{
    return pictureLabel(viewer.Parts().WiringDiagram, viewer.WiringPage(), QStringLiteral("Image_SB"));
}

// The mounting scheme's scroll box with its note below it, created when the viewer has none.
TPictureScrollBox* schemeBox(TFormViewer& viewer, QLabel*& note)
{
    TViewerParts& parts = viewer.Parts();
    if (!parts.MountingScheme || !parts.MountingSchemeNote) {
        QWidget* page = viewer.MountingSchemePage();
        parts.MountingScheme = new TPictureScrollBox(page);
        parts.MountingSchemeNote = new QLabel(page);
        parts.MountingSchemeNote->setObjectName(QStringLiteral("LabelAufbauNone"));
        parts.MountingSchemeNote->setAlignment(Qt::AlignCenter);
        parts.MountingSchemeNote->hide();
        if (page->layout()) {
            page->layout()->addWidget(parts.MountingScheme);
            page->layout()->addWidget(parts.MountingSchemeNote);
        }
    }
    note = parts.MountingSchemeNote;
    return parts.MountingScheme;
}

// The space a page offers a picture; a page not laid out yet offers a sensible default (the
// controls fit their pictures again once the page has its size).
QSize pageSize(const QWidget* page)
{
    const QSize s = page->contentsRect().size();
    return s.width() > 50 && s.height() > 50 ? s : QSize(800, 500);
}

/// The texts a picture page shows while its picture is being fetched.
const QString kDrawingLoading = QStringLiteral("Zeichnung wird geladen …");
const QString kWiringLoading = QStringLiteral("Schaltbild wird geladen …");
const QString kMountingLoading = QStringLiteral("Aufbauschema wird geladen …");

/// Counts the requests of each picture page: a picture that arrives for an older request than the
/// page's last one belongs to a selection the user has left, and is dropped.
struct TPictureTickets {
    int drawing = 0, wiring = 0, mounting = 0;
};

/// Runs read on the local copies only: the fetches the picture would need, and the conversions
/// of metafiles not drawn yet, are collected into wanted instead of being made on the window's
/// thread.
template <typename Read>
auto withCollector(const TViewerDrawings& drawings, std::vector<TFetchRequest>& wanted, Read read)
{
    TViewerDrawings local = drawings;
    local.SetFetchCollector(&wanted, true);
    return read(local);
}

/// The status of the first fetch that failed; 0 when all arrived.
int firstFailure(const std::vector<TFetchResult>& results)
{
    for (const TFetchResult& r : results)
        if (!r.ok())
            return r.status;
    return 0;
}

} // namespace

void PlugPicturePages(TFormViewer& viewer)
{
    drawingLabel(viewer);
    wiringLabel(viewer);
    QLabel* note = nullptr;
    schemeBox(viewer, note);
}

TViewerDocumentHooks MakeViewerDocumentHooks(const TAppData& app)
{
    auto drawings = std::make_shared<const TViewerDrawings>(TPictureFolders::FromAppData(app), app.DownloadURL);
    auto tickets = std::make_shared<TPictureTickets>();
    // The documentation buttons follow a wiring diagram that arrives later; set below.
    auto showDocuments = std::make_shared<std::function<void(TFormViewer&, const TVariante*)>>();
    TViewerDocumentHooks hooks;
    hooks.ShowDrawing = [drawings, tickets](TFormViewer& viewer, const TVariante* variant) {
        TFittedPictureLabel* label = drawingLabel(viewer);
        const int ticket = ++tickets->drawing;
        if (!variant || !viewer.SelFan()) {
            label->SetPicture(QImage());
            return;
        }
        // fetchStatus: 0 while no fetch has ended, else the status of the fetch that ended.
        const auto show = [drawings, label, &viewer, variant](int fetchStatus) {
            std::vector<TFetchRequest> wanted;
            const TDrawingPicture d = withCollector(*drawings, wanted, [&](const TViewerDrawings& local) {
                return local.ShowDrawing(variant, viewer.SelFan(), pageSize(viewer.DrawingPage()));
            });
            const bool missing = !d.shown() && !wanted.empty();
            // A metafile nothing can draw says so; a drawing the catalogue does not name, or one
            // that could not be fetched, is reported in words.
            QString why = d.note;
            if (why.isEmpty() && missing && fetchStatus == 0)
                why = kDrawingLoading;
            if (why.isEmpty())
                why = DrawingStatusText(missing ? fetchStatus : d.status);
            label->SetPicture(d.shown() ? d.full : QImage(), why);
            return wanted;
        };
        std::vector<TFetchRequest> wanted = show(0);
        if (wanted.empty())
            return;
        FetchInBackground(std::move(wanted), drawings->Downloader(), label,
                          [tickets, ticket, show, &viewer, variant](const std::vector<TFetchResult>& results) {
                              // Dropped when another variant or fan has been selected meanwhile.
                              if (ticket != tickets->drawing || viewer.SelVar() != variant || !viewer.SelFan())
                                  return;
                              // A fetch that arrived but still leaves no picture reads as not usable.
                              const int failed = firstFailure(results);
                              show(failed != 0 ? failed : kDrawingNotAPicture);
                          });
    };
    hooks.ShowWiringDiagram = [drawings, tickets, showDocuments](TFormViewer& viewer, const TVariante* variant) {
        TFittedPictureLabel* label = wiringLabel(viewer);
        const int ticket = ++tickets->wiring;
        if (!variant || !viewer.SelFan()) {
            label->SetPicture(QImage());
            return;
        }
        const auto show = [drawings, label, &viewer, variant](bool fetchDone) {
            std::vector<TFetchRequest> wanted;
            const TWiringPicture w = withCollector(*drawings, wanted, [&](const TViewerDrawings& local) {
                return local.ShowWiringDiagram(variant, viewer.SelFan(), pageSize(viewer.WiringPage()));
            });
            const bool loading = !w.shown && !wanted.empty() && !fetchDone;
            label->SetPicture(w.shown ? w.full : QImage(),
                              loading ? kWiringLoading : QStringLiteral("Kein Schaltbild vorhanden."));
            return wanted;
        };
        std::vector<TFetchRequest> wanted = show(false);
        if (wanted.empty())
            return;
        FetchInBackground(std::move(wanted), drawings->Downloader(), label,
                          [tickets, ticket, show, showDocuments, &viewer, variant](const std::vector<TFetchResult>&) {
                              if (ticket != tickets->wiring || viewer.SelVar() != variant || !viewer.SelFan())
                                  return;
                              show(true);
                              // The "Schaltbild" button shows once a diagram is there.
                              if (*showDocuments)
                                  (*showDocuments)(viewer, variant);
                          });
    };
    hooks.ShowMountingScheme = [drawings, tickets](TFormViewer& viewer) {
        // The scheme scaled to the width of its scroll box, which scrolls a tall scheme; the box
        // is hidden when there is no scheme, and a note says so (or that it is being fetched).
        QLabel* note = nullptr;
        TPictureScrollBox* box = schemeBox(viewer, note);
        const int ticket = ++tickets->mounting;
        const QString scheme = viewer.Kesvan().Aufbauschema();
        const auto show = [drawings, box, note, &viewer, scheme](bool fetchDone) {
            std::vector<TFetchRequest> wanted;
            const TMountingPicture m = withCollector(*drawings, wanted, [&](const TViewerDrawings& local) {
                return local.ShowMountingScheme(scheme, pageSize(viewer.MountingSchemePage()).width());
            });
            const bool shown = m.visible && !m.source.isNull();
            const bool loading = !shown && !wanted.empty() && !fetchDone;
            box->SetPicture(shown ? m.source : QImage());
            box->setVisible(shown);
            note->setText(shown ? QString() : loading ? kMountingLoading : QStringLiteral("Kein Aufbauschema vorhanden."));
            note->setVisible(!shown);
            return wanted;
        };
        std::vector<TFetchRequest> wanted = show(false);
        if (wanted.empty())
            return;
        FetchInBackground(std::move(wanted), drawings->Downloader(), box,
                          [tickets, ticket, show, &viewer, scheme](const std::vector<TFetchResult>&) {
                              if (ticket != tickets->mounting || viewer.Kesvan().Aufbauschema() != scheme)
                                  return;
                              show(true);
                          });
    };
    AddDocumentPageHooks(hooks, app);
    *showDocuments = hooks.ShowDocuments;
    return hooks;
}
