#pragma once
// The values of an accessory filled into a text: its "$B_AD$…$E_AD$" placeholders, shared by the
// accessories page's description and the accessories' tender texts. Works on a
// fs::richtext::RichText without a widget.

#include "platform/richtext/RichText.h"

#include <QString>

class TAccessory;

/// Deletes the text run that holds the found placeholder; a paragraph that consists of that run
/// alone goes with it, so that a missing value leaves no empty line.
void DeletePlaceholderItem(fs::richtext::RichText& editor);

/// The value of an accessory placeholder name ("Typ", "KurzTyp", "ArtNummer", "Hoehe", "Breite",
/// "Tiefe", "Gewicht"; numbers empty when not above 0), overridden by a "name=value" pair of the
/// accessory's AddBlocks (comma-separated; names compared without regard to letter case).
QString AccessoryValue(const QString& Name, const TAccessory& Acc);
/// Fills the "$B_AD$…$E_AD$" placeholders of the editor with the accessory's values; an empty
/// value deletes the text run that holds its placeholder.
void FillAccessoryPlaceholders(fs::richtext::RichText& Editor, const TAccessory& Acc);
