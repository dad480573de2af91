#pragma once
// The pictures of a variant as its data sheet prints them: the category picture, the drawing and
// the wiring diagram, each at its own size. Reading takes what lies in the download folders and
// never downloads; fetching what is missing is a step of its own, run before the sheet is read.

#include <QImage>

struct TAppData;
class TFanListItem;
class TVariante;

/// The data sheet's pictures of a variant; a null image is a picture that is not there.
struct TSheetPictures {
    QImage Category; ///< the category picture for print
    QImage Drawing;  ///< the drawing at its own size (a drawing made of data: its drawn picture)
    QImage Wiring;   ///< the wiring diagram at its own size
};

/// Reads the pictures from the folders of app. Never starts a download: a picture that is missing
/// (or stale and due to be fetched again) is read as it lies, a missing one stays null.
TSheetPictures ReadSheetPictures(const TAppData& app, const TVariante& variant, const TFanListItem& fan);

/// Fetches the drawing and the wiring diagram of the variant from the download server of app
/// when they are missing or stale, on this thread, as the viewer's pages would; nothing without a
/// server address. ReadSheetPictures then finds them.
void FetchSheetPictures(const TAppData& app, const TVariante& variant, const TFanListItem& fan);
