#pragma once
// The program's own pictures, drawn rather than shipped: the logo (an impeller emblem beside the
// program's name), the link picture to the product web site, and the update picture. A picture
// file of the same purpose in the resource folder takes their place where the window offers one.

#include <QPixmap>
#include <QSize>
#include <QString>

/// The program's address on the web that the tile page's site picture opens.
inline constexpr const char* kProductWebSite = "https://www.zorvex.example/";

/// The impeller emblem alone, size × size pixels (device-independent), on a transparent ground.
QPixmap ProgramEmblem(int size);

/// The logo: the emblem, "KFX" and "Ventilatorauswahl" beside it, left-aligned in size (transparent
/// ground); dark: dark letters for a light ground, otherwise white letters.
QPixmap ProgramLogo(const QSize& size, bool dark = true);

/// The site picture of the tile page: a rounded badge with "Zur Produktseite" and the web address.
QPixmap ProductSitePicture(const QSize& size);

/// The update question's picture: the emblem with a circular arrow around it.
QPixmap UpdatePicture(int size);
