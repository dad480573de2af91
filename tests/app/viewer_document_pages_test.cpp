// The viewer's documentation panels and accessories page on the small sample catalogue: which
// panels a fan type offers (the sample's additional files in both spellings of type and folder),
// the documentation buttons, a panel click that fetches a document of the sample's server tree,
// and the accessories page wired to the viewer's tender-text hook.
#include "AppData.h"
#include "DownloadPanels.h"
#include "FormViewer.h"
#include "ViewerAccessories.h"
#include "DownloadAndAccessoryPages.h"
#include "base/WKDownload.h"
#include "base/widgets/WKListView.h"
#include "fancomp/Accessories.h"
#include "fancomp/Kesvan_Comp.h"
#include "fancomp/KesvanVariants.h"
#include "fancomp/ListOfFans.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestFiles.h"

#include "app/SampleFans.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using apptest::sampleCatalogue;
using apptest::sampleTree;

TFanListItem* fanNamed(const QString& prefix)
{
    return apptest::findFan(sampleTree(), prefix);
}

class ViewerDocumentPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        app_.DataFolder = dir_.path() + u"/Source/"_s;
        app_.ResFolder = app_.DataFolder + u"res/"_s;
        server_.on("/PDF_BA/BA_RKA.pdf", [this](const LoopbackHttpServer::Send& send) {
            ++requests_;
            const QByteArray pdf
                = fs::test::readFile(sampletest::smallSample().dir.path() + u"/Server/PDF_BA/BA_RKA.pdf"_s);
            LoopbackHttpServer::sendResponse(send, 200, std::string(pdf.constData(), size_t(pdf.size())));
        });
        ASSERT_TRUE(server_.start());
        app_.DownloadURL = QString::fromStdString(server_.url("/"));
        auto services = std::make_shared<TDocumentServices>();
        services->Download = [this](const QString& url, const QString& path, int& status) {
            ++downloads_;
            if (duringDownload_)
                duringDownload_();
            return DownloadFile(url, path, status, false);
        };
        services->Message = [this](const QString& t) { messages_ << t; };
        services->Open = [this](const QString& t) {
            opened_ << t;
            return true;
        };
        viewer_ = std::make_unique<TFormViewer>(app_, sampleCatalogue());
        viewer_->resize(1300, 700);
        TViewerDocumentHooks hooks;
        AddDocumentPageHooks(hooks, app_, services);
        viewer_->SetDocumentHooks(hooks);
        // Every rebuild of the tender text loads it for the selected variant again.
        viewer_->LoadTenderText = [this](const TVariante*) { ++rebuilds_; };
        viewer_->show();
    }

    QStringList panelTexts() const
    {
        QStringList out;
        for (const TDownloadPanel* p : DocumentationPanelBox(*viewer_)->Panels())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(p->Data().TitleDe, p->Data().FileName, p->Data().FileType, p->Data().Folder)
                       .arg(p->Data().Tag);
        return out;
    }

    QTemporaryDir dir_;
    TAppData app_;
    LoopbackHttpServer server_;
    std::unique_ptr<TFormViewer> viewer_;
    QStringList messages_, opened_;
    int requests_ = 0;
    int rebuilds_ = 0;
    int downloads_ = 0;
    std::function<void()> duringDownload_;
};

TEST_F(ViewerDocumentPages, FanTypeOffersItsDocumentsInPanelOrder)
{
    viewer_->SetSelFan(fanNamed(u"RKA 200"_s));
    ASSERT_NE(viewer_->SelVar(), nullptr);
    ASSERT_FALSE(viewer_->SelVar()->AText.isEmpty());
    const QString tender = u"Ausschreibungstext|"_s + viewer_->SelVar()->AText + u"|ftdoc||1"_s;
    // The sample writes the family's files as "PDF"/"DXF" in folders ending in "/", its panel files
    // as "ft" + extension in folders without "/"; both read the same.
    const QStringList typeFiles = {
        u"Betriebsanleitung|BA_RKA.pdf|ftpdf||4"_s,
        u"Aufbauschema|AS_RKA.pdf|ftpdf||5"_s,
        u"$T_File_Datenblatt|DB_RKA.pdf|ftpdf|PDF|7"_s,
        u"$T_File_CAD|RKA.dxf|ftdxf|CAD|7"_s,
        u"$T_File_Datenblatt|LNG_Produktdaten_Vers3.pdf|ftpdf|PDF|7"_s,
        u"$T_File_Wartung|Wartungsanleitung.docx|ftdocx|PDF|7"_s,
        u"$T_File_CAD|KFX_CAD_Vers2.zip|ftdxf|CAD|7"_s,
        u"$T_File_STEP|KFX_Modell.stp|ftstp|CAD|7"_s,
        u"$T_File_Web|https://www.example.com/|ftlnk||7"_s,
    };
    EXPECT_EQ(panelTexts(), QStringList{ tender } + typeFiles);
    const auto& panels = DocumentationPanelBox(*viewer_)->Panels();
    EXPECT_FALSE(panels[0]->SecondButton()->isHidden());
    EXPECT_TRUE(panels[1]->SecondButton()->isHidden());
    // Stacked from the top, 50 pixels each, 8 from the left.
    EXPECT_EQ(panels[2]->geometry().topLeft(), QPoint(8, 100));
    // Tender text, mounting scheme and downloads show; no wiring diagram is shown here (no
    // drawings part plugged in), so its button hides.
    EXPECT_FALSE(viewer_->TenderButton(0)->isHidden());
    EXPECT_FALSE(viewer_->TenderButton(1)->isHidden());
    EXPECT_TRUE(viewer_->TenderButton(2)->isHidden());
    EXPECT_FALSE(viewer_->TenderButton(3)->isHidden());

    // Without a variant the tender panel goes and the type's documents stay.
    viewer_->SelectVariantRow(-1);
    EXPECT_EQ(panelTexts(), typeFiles);
}

TEST_F(ViewerDocumentPages, PanelClickFetchesTheSampleDocumentOnceAndOpensIt)
{
    viewer_->SetSelFan(fanNamed(u"RKA 200"_s));
    const TDownloadPanel* manual = nullptr;
    for (const TDownloadPanel* p : DocumentationPanelBox(*viewer_)->Panels())
        if (p->Data().Tag == dtManual)
            manual = p;
    ASSERT_NE(manual, nullptr);
    for (int i = 0; i < 2; ++i) {
        QToolButton* b = manual->FirstButton();
        const QPointF at(b->rect().center());
        QMouseEvent press(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QApplication::processEvents();
    }
    const QString local = app_.DataFolder + u"Data/PDF_BA/BA_RKA.pdf"_s;
    EXPECT_EQ(requests_, 1);
    EXPECT_EQ(opened_, (QStringList{ local, local }));
    EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u"; "_s).toStdString();
    EXPECT_TRUE(fs::test::readFile(local).startsWith("%PDF-"));
}

TEST_F(ViewerDocumentPages, AccessoriesOfTheVariantAndTheTenderHook)
{
    viewer_->SetSelFan(fanNamed(u"RKE 400"_s));
    TAccessoryPage* page = AccessoryPageOf(*viewer_);
    ASSERT_NE(page, nullptr);
    const auto rows = AccessoryRows(viewer_->SelVar());
    ASSERT_EQ(page->RowCount(), int(rows.size()));
    ASSERT_GT(page->RowCount(), 1);
    // Fan articles first.
    EXPECT_EQ(page->ArticleAt(0)->ArtType, atFan);
    // The first accessory the user has not ordered yet.
    int row = -1;
    for (int i = 0; i < page->RowCount() && row < 0; ++i) {
        const TAccessory* a = page->ArticleAt(i);
        if (a->Anzahl() == 0 && !a->MustHave && !a->AccIncluded)
            row = i;
    }
    ASSERT_GE(row, 0);
    viewer_->ShowPage(4);
    QApplication::processEvents();
    rebuilds_ = 0;
    TWKListView* list = page->List();
    const QRect r = list->visualItemRect(list->Item(row));
    const QPointF at(list->header()->sectionViewportPosition(2) + 20, r.center().y());
    QMouseEvent press(QEvent::MouseButtonPress, at, list->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    EXPECT_GE(page->ArticleAt(row)->Anzahl(), 1);
    EXPECT_EQ(rebuilds_, 1);
    EXPECT_EQ(page->CurAccDoku(), page->ArticleAt(row)->ArtNo);
    // Another variant refills the list.
    viewer_->SelectVariantRow(-1);
    EXPECT_EQ(page->RowCount(), 0);
}


TEST_F(ViewerDocumentPages, ClickDuringADownloadIsIgnored)
{
    viewer_->SetSelFan(fanNamed(u"RKA 200"_s));
    TDownloadPanelBox* box = DocumentationPanelBox(*viewer_);
    const TDownloadPanel* manual = nullptr;
    for (const TDownloadPanel* p : box->Panels())
        if (p->Data().Tag == dtManual)
            manual = p;
    ASSERT_NE(manual, nullptr);
    // The progress window lets events through: a second click arrives while the first downloads.
    bool first = true;
    duringDownload_ = [&] {
        if (first) {
            first = false;
            box->OnClick(*manual, dtManual, u"ftpdf"_s, Qt::LeftButton);
        }
    };
    box->OnClick(*manual, dtManual, u"ftpdf"_s, Qt::LeftButton);
    EXPECT_EQ(downloads_, 1);
    EXPECT_EQ(opened_.size(), 1);
    // Afterwards clicks are served again (from the local copy now).
    box->OnClick(*manual, dtManual, u"ftpdf"_s, Qt::LeftButton);
    EXPECT_EQ(opened_.size(), 2);
    EXPECT_EQ(requests_, 1);
}

} // namespace
