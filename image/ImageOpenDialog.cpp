/*
 * Asks the user for a picture file, starting in the folder used last, or the pictures folder when
 * none is stored, and remembers the folder of the file chosen.
 */
#include "image/Image.h"

#include "common/shell/CoConfigStore.h"
#include "image/ImageFormat.h"
#include "common/shell/WritableLocations.h"

#include <QFileDialog>
#include <QFileInfo>

namespace IMG {

QString getOpenImageFileName(QWidget* parent)
{
    QString folder = CoConfigStore::stringValue(QStringLiteral("Common/OpenPath"), QString());
    if (folder.isEmpty())
        folder = picturesPath();
    QString filter = imageFileFilter(supportedFormats(false), QStringList());
    const QString path = QFileDialog::getOpenFileName(parent, QString(), folder + QStringLiteral("/*.*"),
                                                      filter, &filter);
    // A cancelled dialog returns here, before the store, so the remembered folder stays as it was.
    if (path.isEmpty())
        return path;
    const QString chosenFolder = QFileInfo(path).absolutePath();
    if (!chosenFolder.isEmpty())
        CoConfigStore::setValue(QStringLiteral("Common/OpenPath"), chosenFolder);
    return path;
}

} // namespace IMG
