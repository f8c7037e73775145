/*
 * Lists the texture photos and runs the popup that picks one with its placement and colour values.
 * loadTextures puts the files of all folders into one untitled section, and setTexture marks the
 * current file and keeps a second copy of the opening values. The name of the chosen file decides
 * which sliders can be used.
 */
#include "common/pickers/CoTextureButtonPrivate.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/PickerPopupParts.h"
#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

void scanTextureFolder(const QString& folder, QList<CoImageListItem>* items)
{
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the last suffix is cut: "oak.fine.jpg" gives "oak.fine", while "oak-t.jpg" gives
        // "oak-t" and is skipped below.
        const QString name = QFileInfo(path).completeBaseName();
        // Thumbnails saved as JPEG would otherwise list as textures of their own.
        if (name.endsWith(QLatin1String("-t")))
            continue;
        CoImageListItem item;
        item.name = name;
        item.title = name;
        item.filePath = path;
        item.color = QColor(Qt::darkGray);
        items->append(item);
    }
}

QStringList textureContentFolders()
{
    return {QStringLiteral("basic"), QStringLiteral("nature")};
}

namespace CoTextureButtonPrivate {

Popup::Popup(QWidget* parent)
    : PlacementPopup(parent)
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(6);

    m_list = new CoImageListWidget(content);
    m_list->setItemSize(QSize(48, 48));
    m_list->setColumnCount(5);
    m_list->setTextVisible(isTestingMode());
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const int h = screen ? screen->availableGeometry().height() : 0;
    // At most 252 and never negative: an available height of 1080 gives 252, 500 gives 190, and no
    // screen gives 0.
    m_list->setFixedHeight(std::max(0, qRound(std::min(h * 0.9 - 260, 252.0))));
    m_list->setItemDelegate(new CoImageListFileItemDelegate({QStringLiteral("-t.png")}));
    grid->addWidget(m_list, 0, 0, 1, 2);

    const int buttonRow = addSliderRows(grid, 1, true, content);
    showPlacement(m_placement);

    m_buttonBox = PickerPopupParts::addOkCancelButtons(this, content, &m_restoreButton);
    grid->addWidget(m_buttonBox, buttonRow, 0, 1, 2);

    connect(m_restoreButton, &QAbstractButton::clicked, this, &Popup::restorePlacement);
    connect(m_list, &CoImageListWidget::fileSelected, this, &Popup::onFileSelected);
    connectSliders();
    connect(this, &CoPopup::closed, this, &Popup::onClosed);

    setContentWidget(content);
    setCloseButtonVisible(false);
    // Has to follow the creation of the sliders and the restore button, because it dereferences
    // them.
    updateControls();
}

Popup::~Popup() = default;

void Popup::loadTextures(const QString& folder)
{
    QList<CoImageListItem> items;
    QStringList folders = textureContentFolders();
    folders << QStringLiteral("test");
    for (const QString& sub : qAsConst(folders))
        scanTextureFolder(folder + QLatin1Char('/') + sub, &items);
    // Sorted across all folders at once, so folder order only matters between items that compare
    // equal.
    std::stable_sort(items.begin(), items.end());
    m_categories = {CoImageListCategory{QString(), items}};
    m_list->setItems(m_categories);
}

void Popup::setTexture(const QString& texture, double scale, const QPoint& offset, int angle, int hue,
                       int saturation)
{
    m_texture = m_initialTexture = texture;
    // The braces fill TilePlacement by position, so the values must follow the order of its
    // fields.
    m_placement = m_initial = TilePlacement{scale, offset, angle, hue, saturation};
    // The tile the fill draws is marked: an empty or missing path draws the default texture.
    m_list->setCurrentFilePath(CoBrush::textureFile(texture));
    showPlacement(m_placement);
    updateControls();
}

void Popup::updateControls()
{
    // "tile-nop.jpg" disables scale, X and Y, while "tile.jpg" keeps them. An empty path counts as
    // tiled. Angle, hue and saturation are not touched here.
    const bool tiled = !m_texture.contains(QLatin1String("-nop."));
    m_scaleBox->setEnabled(tiled);
    m_xBox->setEnabled(tiled);
    m_yBox->setEnabled(tiled);
    m_restoreButton->setEnabled(!m_placement.isDefault());
}

void Popup::emitCurrent()
{
    emit textureChanged(m_texture, m_placement.scale, m_placement.offset, m_placement.angle, m_placement.hue,
                        m_placement.saturation);
}

void Popup::emitInitial()
{
    emit textureChanged(m_initialTexture, m_initial.scale, m_initial.offset, m_initial.angle, m_initial.hue,
                        m_initial.saturation);
}

void Popup::onFileSelected(QString filePath, bool doubleClick)
{
    if (doubleClick) {
        accept();
        return;
    }
    // Stored before the report because emitCurrent sends m_texture, not the path passed in. A
    // double click leaves it unchanged.
    m_texture = filePath;
    reportChange();
}

void Popup::onClosed()
{
    reportClose(m_list->activeFilePath() == m_list->currentFilePath());
}

} // namespace CoTextureButtonPrivate
