// MakeViewerDocumentHooks: the hooks that fill the viewer's drawing, wiring-diagram and
// mounting-scheme pages with their pictures, fitted to the page.
#include "app/ViewerDocuments.h"

#include "app/AuxiliaryKFX.h"
#include "app/FormViewer.h"
#include "app/ViewerDocumentPages.h"
#include "app/ViewerDrawings.h"
#include "fancomp/Kesvan_Comp.h"

#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include <memory>

namespace {

// The picture label of a page, created on first use and filling the page.
QLabel* pictureLabel(QWidget* page, const QString& name)
{
    if (auto* label = page->findChild<QLabel*>(name, Qt::FindDirectChildrenOnly))
        return label;
    auto* label = new QLabel(page);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumSize(1, 1);
    if (page->layout())
        page->layout()->addWidget(label);
    return label;
}

void showPicture(QLabel* label, const QImage& picture, const QString& textWhenNone)
{
    if (picture.isNull()) {
        label->setPixmap(QPixmap());
        label->setText(textWhenNone);
    } else {
        label->setText(QString());
        label->setPixmap(QPixmap::fromImage(picture));
    }
}

// The space a page offers a picture; a page not laid out yet offers a sensible default.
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
        QLabel* label = pictureLabel(viewer.DrawingPage(), QStringLiteral("ImageDrawingProg"));
        if (!variant || !viewer.SelFan()) {
            showPicture(label, QImage(), QString());
            return;
        }
        const TDrawingPicture d = drawings->ShowDrawing(variant, viewer.SelFan(), pageSize(viewer.DrawingPage()));
        // A metafile nothing can draw says so; a drawing the catalogue does not name, or one that
        // could not be fetched, is reported in words rather than by its status number.
        QString why = d.note;
        if (why.isEmpty())
            why = d.status == kDrawingNoFile
                ? QStringLiteral("Keine Zeichnung vorhanden.")
                : QStringLiteral("Die Zeichnung konnte nicht geladen werden (Status %1).").arg(d.status);
        showPicture(label, d.fitted, why);
    };
    hooks.ShowWiringDiagram = [drawings](TFormViewer& viewer, const TVariante* variant) {
        QLabel* label = pictureLabel(viewer.WiringPage(), QStringLiteral("Image_SB"));
        if (!variant || !viewer.SelFan()) {
            showPicture(label, QImage(), QString());
            return;
        }
        const TWiringPicture w = drawings->ShowWiringDiagram(variant, viewer.SelFan(), pageSize(viewer.WiringPage()));
        showPicture(label, w.shown ? w.fitted : QImage(), QStringLiteral("Kein Schaltbild vorhanden."));
    };
    hooks.ShowMountingScheme = [drawings](TFormViewer& viewer) {
        QLabel* label = pictureLabel(viewer.MountingSchemePage(), QStringLiteral("Image_Aufbau"));
        const TMountingPicture m
            = drawings->ShowMountingScheme(viewer.Kesvan().Aufbauschema(), pageSize(viewer.MountingSchemePage()).width());
        showPicture(label, m.visible ? m.picture : QImage(), QStringLiteral("Kein Aufbauschema vorhanden."));
    };
    AddDocumentPageHooks(hooks, app);
    return hooks;
}
