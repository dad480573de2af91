#pragma once
// The sample data set's files of the program itself: the header button pictures and the welcome
// picture in "Source/res", the start picture archive "res.dat" beside the program, and example
// configuration files ("Zorvex.ini", "Zorvex.cfg" and, for the migration to the current names, the
// old "Tarnivo.ini" and "KFX.cfg" in a folder of their own).

#include <QByteArray>
#include <QString>

namespace fs::samplegen {

/// The header pictures, size x size pixels, PNG with a transparent background: "home", "print"
/// and the greyed "print_disable".
QByteArray homeButtonPicture(int size);
QByteArray printButtonPicture(int size, bool enabled);

/// Writes every file named above below root (the program folder); false with an error text.
bool writeProgramFiles(const QString& root, QString* error);

} // namespace fs::samplegen
