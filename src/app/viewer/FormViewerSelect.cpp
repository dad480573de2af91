// The viewer's fan and variant selection and its three lists (variants, nominal data, sound).

#include "FormViewer.h"

#include "AppData.h"
#include "base/WKLanguage.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Kesvan_Comp.h"

#include <QPlainTextEdit>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

namespace {

/// The pages that follow the selected variant (drawing, wiring diagram, documents, accessories)
/// show variant, or are emptied when it is nullptr.
void showVariantPages(const TViewerDocumentHooks& hooks, TFormViewer& viewer, TVariante* variant)
{
    if (hooks.ShowDrawing)
        hooks.ShowDrawing(viewer, variant);
    if (hooks.ShowWiringDiagram)
        hooks.ShowWiringDiagram(viewer, variant);
    if (hooks.ShowDocuments)
        hooks.ShowDocuments(viewer, variant);
    if (hooks.ShowAccessories)
        hooks.ShowAccessories(viewer, variant);
}

} // namespace

void TFormViewer::SetSelFan(TFanListItem* Value)
{
    if (busy_) {
        // Asked for from inside a running selection: the newest request runs after it.
        pending_ = Value;
        hasPending_ = true;
        return;
    }
    busy_ = true;
    const auto done = qScopeGuard([this] { busy_ = false; });
    hasPending_ = false;
    runSelection(Value);
    while (hasPending_) {
        hasPending_ = false;
        runSelection(pending_);
    }
}

void TFormViewer::resetComponent()
{
    TKesvan& k = *kesvan_;
    // The order matters: the belt-drive values go first so that Clear and the load see them.
    k.SetBDSpeed(0);
    k.SetBDPower(0);
    k.Clear();
    k.SetmaxFanCount(0);
    k.SetRaster(QString());
    k.SetFanCount(1);
    k.SetVolFact(1);
    k.SetPresFact(1);
    k.SetDataPrefix(QString());
}

void TFormViewer::runSelection(TFanListItem* V)
{
    if (pagePanel_->isHidden() && V) {
        setUpdatesEnabled(false);
        listPanel_->show();
        pagePanel_->show();
        setUpdatesEnabled(true);
    }
    if (V == FSelFan)
        return;
    FSelFan = V;
    fSelVar = nullptr;
    resetComponent();
    if (!V) {
        variants_->clear();
        ClearVariant();
        chart_->ClearSeries();
        if (LoadTenderText)
            LoadTenderText(nullptr);
        return;
    }
    try {
        kesvan_->LoadData(V->FvTyp, V->FFrequency, V->FMotorID);
    } catch (...) {
        // The component is cleared; nothing stays selected so that the same entry can be tried again.
        FSelFan = nullptr;
        variants_->clear();
        ClearVariant();
        chart_->ClearSeries();
        throw;
    }
    SetOPLabels();
    if (!FillVariantList())
        ClearVariant();
    rebuildOrClearCurves();
    CalcOP();
    if (hooks_.ShowMountingScheme)
        hooks_.ShowMountingScheme(*this);
    // Every fan selection shows its own tender text; a fan type without variants empties the page.
    if (LoadTenderText)
        LoadTenderText(fSelVar);
}

void TFormViewer::rebuildOrClearCurves()
{
    // Fan grids show no curves: the previous fan's curves and axes go.
    if (FSelFan && FSelFan->GridType() == fgtNone)
        chart_->BuildCurveSeries(*kesvan_);
    else
        chart_->ClearSeries();
}

bool TFormViewer::FillVariantList()
{
    fillingVariants_ = true;
    variants_->BeginUpdate();
    variants_->clear();
    int row = -1;
    const TVarianten* list = kesvan_->fVarianten.get();
    const int count = list ? list->Count() : 0;
    for (int i = 0; i < count; ++i) {
        variants_->AddItem(QString());
        fillVariantRow(i, *list->GetItem(i));
    }
    if (count > 0)
        row = 0;
    variants_->EndUpdate();
    fillingVariants_ = false;
    if (row < 0)
        return false;
    SelectVariantRow(row);
    return true;
}

void TFormViewer::fillVariantRow(int Row, const TVariante& V)
{
    // Columns by their tag: 1 customer article number, 2 designation, 3 description, 0 nothing.
    QTreeWidgetItem* item = variants_->Item(Row);
    item->setText(0, V.KdArtNr);
    item->setText(1, V.Bezeichnung);
    item->setText(2, V.LangID.isEmpty() ? QString() : TranslateText(V.LangID));
    item->setText(3, QString());
}

void TFormViewer::SelectVariantRow(int Row)
{
    fillingVariants_ = true;
    variants_->setCurrentItem(Row >= 0 ? variants_->Item(Row) : nullptr);
    fillingVariants_ = false;
    variantSelected(Row);
}

void TFormViewer::variantSelected(int Row)
{
    const TVarianten* list = kesvan_->fVarianten.get();
    if (Row < 0 || !list || Row >= list->Count()) {
        ClearVariant();
        if (hooks_.ShowMountingScheme)
            hooks_.ShowMountingScheme(*this);
        if (LoadTenderText)
            LoadTenderText(nullptr);
        return;
    }
    fSelVar = list->GetItem(Row);
    kesvan_->SetVarIndex(Row);
    ShowOperatingPoint(true);
    FillNominalData();
    showVariantPages(hooks_, *this, fSelVar);
    if (fSelVar) {
        if (hooks_.ShowCategoryPictures)
            hooks_.ShowCategoryPictures(*this, fSelVar->CatPicture);
        if (LoadTenderText)
            LoadTenderText(fSelVar);
    }
}

void TFormViewer::RebuildTenderText()
{
    if (fSelVar && LoadTenderText)
        LoadTenderText(fSelVar);
}

void TFormViewer::ClearVariant()
{
    fSelVar = nullptr;
    FillNominalData();
    showVariantPages(hooks_, *this, nullptr);
}

void TFormViewer::FillNominalData()
{
    nominal_->BeginUpdate();
    nominal_->clear();
    for (const TNominalRow& r : BuildNominalRows(fSelVar, app_.PressureUnitText))
        nominal_->AddItem(r.Title, { r.Value, r.Unit });
    nominal_->EndUpdate();

    comments_->clear();
    commentsPanel_->hide();
    if (fSelVar && !fSelVar->fNenndaten.Comments.isEmpty()) {
        comments_->setPlainText(TranslateText(fSelVar->fNenndaten.Comments));
        commentsPanel_->show();
    }
    FillOctaveList();
}

void TFormViewer::FillOctaveList()
{
    octaveRows_ = BuildOctaveRows(kesvan_->SoundData(), kesvan_->MainOP(), fArretiert, app_.SoundPowerSymbol,
                                  app_.SoundUnitText);
    const auto shown = OctaveColumnsShown(octaveRows_);
    octaves_->BeginUpdate();
    octaves_->clear();
    for (const TOctaveRow& r : octaveRows_) {
        QStringList cells;
        for (const QString& c : r.Cells)
            cells << c;
        octaves_->AddItem(r.Caption, cells);
    }
    for (int i = 0; i < kOctaveCells; ++i)
        octaves_->setColumnHidden(i + 1, !shown[std::size_t(i)]);
    octaves_->EndUpdate();
}
