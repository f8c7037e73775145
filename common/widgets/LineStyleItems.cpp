/*
 * Shared helpers that store a string as each item's user data and read it back for painting, so
 * the combo boxes need no visible text.
 */
#include "common/widgets/LineStyleItems.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoComboBoxArrow.h"
#include "common/widgets/CoPixmapComboBox.h"

#include <QComboBox>
#include <QFile>
#include <QModelIndex>
#include <QPixmap>

namespace LineStyleItems {

namespace {

// Runs after the items are added, since it uses their count, separators included.
void finish(QComboBox* box)
{
    box->setMaxVisibleItems(box->count());
    hideComboBoxArrow(box);
}

} // namespace

void addPixmapItems(QComboBox* box, const QString& prefix, const QStringList& values)
{
    for (const QString& value : values) {
        if (value.isEmpty()) {
            box->insertSeparator(box->count());
            continue;
        }
        // Taken before addItem, when the count equals the index of the new row.
        const int row = box->count();
        box->addItem(QString(), value);
        const QString path = themeImagePath(prefix + value + QStringLiteral(".png"));
        if (!path.isEmpty() && QFile::exists(path)) {
            QPixmap pixmap = ResourcePicture::pixmap(path);
            if (!pixmap.isNull())
                box->setItemData(row, pixmap, CoPixmapComboBox::PixmapRole);
        }
    }
    finish(box);
}

// Unlike addPixmapItems, an empty value becomes a real, selectable item here.
void addValueItems(QComboBox* box, const QStringList& values)
{
    for (const QString& value : values)
        box->addItem(QString(), value);
    finish(box);
}

QString valueOf(const QComboBox* box, const QModelIndex& index)
{
    // addItem stores its user data under Qt::UserRole, so both reads find the same value.
    if (index.isValid())
        return index.data(Qt::UserRole).toString();
    return box->currentData(Qt::UserRole).toString();
}

} // namespace LineStyleItems
