// MakeViewerDocumentHooks: the hooks that fill the viewer's drawing, wiring-diagram and
// mounting-scheme pages with their pictures, fitted to the page.
#include "app/ViewerDocuments.h"

#include "app/AuxiliaryKFX.h"
#include "app/FormViewer.h"
#include "app/ViewerDocumentPages.h"
#include "app/ViewerDrawings.h"
#include "app/ViewerPictureControls.h"
#include "fancomp/Kesvan_Comp.h"

#include <QLabel>
#include <QLayout>

#include <memory>

namespace {

// The picture label of a page, created on first use and filling the page. It fits its picture
// again at every change of its size, also when its page is shown after the picture was given.
TFittedPictureLabel* pictureLabel(QWidget* page, const QString& name)
{
    if (auto* label = page->findChild<TFittedPictureLabel*>(name, Qt::FindDirectChildrenOnly))
        return label;
    auto* label = new TFittedPictureLabel(page);
    label->setObjectName(name);
    if (page->layout())
        page->layout()->addWidget(label);
    return label;
}

// The mounting scheme's scroll box with its note below it, created on first use.
TPictureScrollBox* schemeBox(QWidget* page, QLabel*& note)
{
    auto* box = page->findChild<TPictureScrollBox*>(QStringLiteral("AdvScrollBox1"), Qt::FindDirectChildrenOnly);
    note = page->findChild<QLabel*>(QStringLiteral("LabelAufbauNone"), Qt::FindDirectChildrenOnly);
    if (box && note)
        return box;
    box = new TPictureScrollBox(page);
    note = new QLabel(page);
    note->setObjectName(QStringLiteral("LabelAufbauNone"));
    note->setAlignment(Qt::AlignCenter);
    note->hide();
    if (page->layout()) {
        page->layout()->addWidget(box);
        page->layout()->addWidget(note);
    }
    return box;
}

// The space a page offers a picture; a page not laid out yet offers a sensible default (the
// controls fit their pictures again once the page has its size).
QSize pageSize(const QWidget* page)
{
    const QSize s = page->contentsRect().size();
    return s.width() > 50 && s.height() > 50 ? s : QSize(800, 500);
}

} // namespace

TViewerDocumentHooks MakeViewerDocumentHooks(const TAppData& app)
{
    auto drawings = std::make_shared<const TViewerDrawings>(TPictureFolders::FromAppData(app), app.DownloadURL);
    TViewerDocumentHooks hooks;
    hooks.ShowDrawing = [drawings](TFormViewer& viewer, const TVariante* variant) {
        TFittedPictureLabel* label = pictureLabel(viewer.DrawingPage(), QStringLiteral("ImageDrawingProg"));
        if (!variant || !viewer.SelFan()) {
            label->SetPicture(QImage());
            return;
        }
        const TDrawingPicture d = drawings->ShowDrawing(variant, viewer.SelFan(), pageSize(viewer.DrawingPage()));
        // A metafile nothing can draw says so; a drawing the catalogue does not name, or one that
        // could not be fetched, is reported in words.
        label->SetPicture(d.shown() ? d.full : QImage(), d.note.isEmpty() ? DrawingStatusText(d.status) : d.note);
    };
    hooks.ShowWiringDiagram = [drawings](TFormViewer& viewer, const TVariante* variant) {
        TFittedPictureLabel* label = pictureLabel(viewer.WiringPage(), QStringLiteral("Image_SB"));
        if (!variant || !viewer.SelFan()) {
            label->SetPicture(QImage());
            return;
        }
        const TWiringPicture w = drawings->ShowWiringDiagram(variant, viewer.SelFan(), pageSize(viewer.WiringPage()));
        label->SetPicture(w.shown ? w.full : QImage(), QStringLiteral("Kein Schaltbild vorhanden."));
    };
    hooks.ShowMountingScheme = [drawings](TFormViewer& viewer) {
        // The scheme scaled to the width of its scroll box, which scrolls a tall scheme; the box
        // is hidden when there is no scheme, and a note says so.
        QLabel* note = nullptr;
        TPictureScrollBox* box = schemeBox(viewer.MountingSchemePage(), note);
        const TMountingPicture m
            = drawings->ShowMountingScheme(viewer.Kesvan().Aufbauschema(), pageSize(viewer.MountingSchemePage()).width());
        const bool shown = m.visible && !m.source.isNull();
        box->SetPicture(shown ? m.source : QImage());
        box->setVisible(shown);
        note->setText(shown ? QString() : QStringLiteral("Kein Aufbauschema vorhanden."));
        note->setVisible(!shown);
    };
    AddDocumentPageHooks(hooks, app);
    return hooks;
}
