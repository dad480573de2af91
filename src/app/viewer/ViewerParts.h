#pragma once
// The parts plugged into the fan viewer: its chart, the controls of its picture, download and
// accessories pages, its tender page and its data sheet component. The viewer form keeps them in
// one struct (TFormViewer::Parts); they are created and wired where the viewer is assembled (the
// main window's viewer assembly), and every part is reached through this struct, never by
// searching the viewer's widgets. The viewer itself does not call them: it drives its parts
// through its seams (ViewerSeams.h).

class QLabel;
class TAccessoryPage;
class TDatasheetReport;
class TDownloadPanelBox;
class TFittedPictureLabel;
class TPictureScrollBox;
class TViewerChartWidget;
class TViewerTenderPage;

/// Every part is a child of the viewer or of one of its pages (freed with the viewer); null until
/// it is plugged in.
struct TViewerParts {
    TViewerChartWidget* Chart = nullptr;
    TFittedPictureLabel* Drawing = nullptr;       ///< on the drawing page ("ImageDrawingProg")
    TFittedPictureLabel* WiringDiagram = nullptr; ///< on the wiring-diagram page ("Image_SB")
    TPictureScrollBox* MountingScheme = nullptr;  ///< on the mounting-scheme page ("AdvScrollBox1")
    QLabel* MountingSchemeNote = nullptr;         ///< below it ("LabelAufbauNone")
    TDownloadPanelBox* Downloads = nullptr;       ///< on the download page
    TAccessoryPage* Accessories = nullptr;        ///< on the accessories page
    TViewerTenderPage* Tender = nullptr;
    TDatasheetReport* Datasheet = nullptr;
};
