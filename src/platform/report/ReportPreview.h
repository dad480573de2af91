#pragma once
// The preview window of a laid-out report: the sheets one below the other, zoom in and out, fit
// to the width, first / previous / next / last sheet, the sheet number, "Drucken" (the printer
// dialog, then the printer) and "Als PDF speichern". What the window asks of the user beyond that
// (the PDF file name, how a failure is shown) comes from the caller's hooks.

#include "platform/report/ReportEngine.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;

namespace fs::report {

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    /// Shows layout (kept by the window). title: the window title and the PDF's title.
    ReportPreview(Layout layout, const QString& title, QWidget* parent = nullptr);
    ~ReportPreview() override;

    /// Asks for the PDF file to write; an empty answer cancels. Unset: nothing is saved.
    std::function<QString()> AskPdfPath;
    /// Shows what went wrong while printing or saving. Unset: the message is dropped.
    std::function<void(const QString&)> ShowError;

    /// Saves the PDF to path; false with the reason passed to ShowError.
    bool SavePdf(const QString& path);
    /// Prints on the given printer without asking.
    bool PrintTo(QPrinter& printer);

    /// Which commands the tool bar offers: printing, zoom, page navigation, saving as PDF.
    void ShowCommands(bool print, bool zoom, bool navigator, bool savePdf);
    /// The tool bar's command is offered (by its caption, e.g. "Drucken", "Als PDF speichern").
    bool CommandShown(const QString& caption) const;

    QPrintPreviewWidget* PreviewWidget() const { return preview_; }
    const Layout& ReportLayout() const { return layout_; }
    int CurrentSheet() const;
    /// The sheet number the tool bar shows ("2 / 5").
    QString SheetNumberText() const;

private:
    void updatePageLabel();
    void printClicked();
    void saveClicked();

    Layout layout_;
    QString title_;
    std::unique_ptr<QPrinter> printer_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QList<QAction*> printActions_, zoomActions_, navActions_, saveActions_;
};

} // namespace fs::report
