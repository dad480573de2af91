#pragma once
// Length units shared by the RTF reader and the DOCX writer. A QTextDocument holds margins,
// indents, tab positions and picture sizes in pixels at 96 dots per inch; RTF and WordprocessingML
// count in twips (1/1440 inch) and pictures in EMU (1/914400 inch).

namespace fs::richtext {

constexpr double kTwipsPerPixel = 15.0;  // 1440 twips per inch / 96 pixels per inch
constexpr double kEmuPerPixel = 9525.0;  // 914400 EMU per inch / 96 pixels per inch
constexpr double kDefaultFontPoints = 12.0; // RTF's default size (\fs24) when a text sets none

} // namespace fs::richtext
