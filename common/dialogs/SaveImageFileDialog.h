#pragma once

#include <QString>

class QWidget;

// Asks for the file to save an image to, starting from a suggested name. The result always names
// a writable format and ends with a matching extension: a name whose extension is not a writable
// format gets ".jpg" and the format "jpeg". False when the user cancelled (outputs untouched).
bool getSaveImageFileName(QWidget* parent, const QString& caption, const QString& folder, const QString& fileName,
                          const QString& nameSuffix, QString& outPath, QString& outFormat);

// The same without asking: folder + "/" + fileName, made writable in the same way.
void composeSaveImagePath(const QString& folder, const QString& fileName, QString& outPath, QString& outFormat);
