#pragma once
// The documents of the sample data set: the download server's document folders ("PDF_BA/",
// "PDF_CS/", "PDF_ACC/", "PDF/", "CAD/") with a stand-in file for every document the catalogue
// names, the additional files written in the download panels' form (type code "ft" + extension,
// folder without "/"), and the panel pictures "ft<ext>.png" / "ft<ext>_down.png" of the program's
// resource folder.
//
// The stand-ins are small but real files of their type: PDF documents that readers open, DOCX
// documents, DXF and STEP text files, and ZIP archives (stored, no compression) that hold a CAD
// file under the archive's own name. Every byte is the same on every run.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace fs::samplegen {

class GenContext;

/// Key of the additional files added in the panels' form; the fan types without a second file
/// key name it.
inline constexpr const char* kPanelFilesKey = "AFD_DOKU";

/// A one-page PDF document showing title (ASCII letters only), with a correct cross-reference table.
QByteArray standInPdf(const QString& title);
/// A ZIP archive (stored entries) of the named files.
QByteArray storedZip(const std::vector<std::pair<QString, QByteArray>>& entries);

/// Adds the panel-form rows of "Add_Files" under kPanelFilesKey (fan types whose "ZusatzDL2" is
/// empty name them), then writes below serverFolder a stand-in for every document the catalogue
/// names, and the panel pictures into resFolder. Errors go to ctx.kfx (the catalogue then fails
/// with the message).
void writeDocumentTree(GenContext& ctx, const QString& serverFolder, const QString& resFolder);

} // namespace fs::samplegen
