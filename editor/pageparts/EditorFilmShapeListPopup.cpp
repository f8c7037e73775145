/*
 * Shows the grid of shape pictures and reports the picked file through fileSelected. The
 * constructor builds the list and the two bottom buttons, then fills the list from loadShapeList,
 * which has scanShapeFolder sort both folders' files into buckets by name prefix and hands the
 * buckets out in category order. A click lands in onFileSelected, which either accepts, reports a
 * live preview or does nothing. The path sent out is the list's active one in both cases.
 */
#include "editor/pageparts/EditorFilmShapeListPopup.h"

#include "common/pickers/ResourceCategory.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

EditorFilmShapeListPopup::EditorFilmShapeListPopup(QWidget* parent, const QString& root,
                                                   const QSize& imageSize, const QString& titlePrefix)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new CoImageListWidget(content);
    m_list->setItemSize(QSize(56, 56));
    m_list->setImageSize(imageSize);
    m_list->setColumnCount(5);
    m_list->setVisibleRows(8);
    m_list->setItemDelegate(new CoImageListFileItemDelegate);
    layout->addWidget(m_list, 1);

    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->useBoxColorSet();
    cancel->setText(tr("cancel"));
    connect(cancel, &CoIconButton::clicked, this, &EditorFilmShapeListPopup::reject);
    bottomLayout->addWidget(cancel);
    auto* apply = new CoIconButton(QStringLiteral("common_apply"), bottom);
    apply->setObjectName(QStringLiteral("apply"));
    apply->useApplyColorSet();
    apply->setText(tr("ok"));
    connect(apply, &CoIconButton::clicked, this, &EditorFilmShapeListPopup::accept);
    bottomLayout->addWidget(apply);
    layout->addWidget(bottom);
    setContentWidget(content);

    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmShapeListPopup::onFileSelected);
    m_list->setItems(loadShapeList(root, titlePrefix));
}

// Removes titlePrefix wherever it occurs, not just at the front, and with case respected.
// scanShapeFolder passes names already in lower case, so a prefix with capitals would match
// nothing. With prefix "film-", the name "film-old-frame" becomes "old frame".
QString EditorFilmShapeListPopup::shapeTitle(const QString& name, const QString& titlePrefix)
{
    QString title = name;
    title.remove(titlePrefix);
    title.replace(QLatin1Char('-'), QLatin1Char(' '));
    return title;
}

void EditorFilmShapeListPopup::scanShapeFolder(const QString& folder, const QString& titlePrefix,
                                               QHash<QString, QList<CoImageListItem>>* items)
{
    // A folder that doesn't exist gives an empty list, so a root with just one of the two folders
    // still works.
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
    for (const QFileInfo& file : files) {
        CoImageListItem item;
        item.name = file.completeBaseName().toLower();
        item.title = shapeTitle(item.name, titlePrefix);
        item.filePath = file.filePath();
        item.color = Qt::darkGray;
        // The bucket key is the text before the first dash: "star-01" goes under "star", while
        // "star" without a dash is its own key. Names are in lower case by now, so category
        // prefixes have to be too.
        const int dash = item.name.indexOf(QLatin1Char('-'));
        (*items)[dash < 0 ? item.name : item.name.left(dash)].append(item);
    }
}

QList<CoImageListCategory> EditorFilmShapeListPopup::loadShapeList(const QString& root,
                                                                   const QString& titlePrefix)
{
    const QList<ResourceCategory> categories = loadResourceCategories(root);
    QHash<QString, QList<CoImageListItem>> items;
    scanShapeFolder(root + QStringLiteral("/free"), titlePrefix, &items);
    scanShapeFolder(root + QStringLiteral("/zud"), titlePrefix, &items);
    QList<CoImageListCategory> groups;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory group;
        for (const QString& prefix : category.prefixes) {
            // value() copies the bucket, so a prefix named by two categories fills both. Sorting
            // stays within one prefix, which keeps the category's own prefix order; a category
            // without files still adds an empty group.
            QList<CoImageListItem> list = items.value(prefix);
            std::sort(list.begin(), list.end());
            group.items << list;
        }
        groups.append(group);
    }
    return groups;
}

void EditorFilmShapeListPopup::accept()
{
    emit fileSelected(m_list->activeFilePath());
    CoPopup::accept();
}

void EditorFilmShapeListPopup::onFileSelected(QString, bool doubleClick)
{
    if (m_list->isSelectionCommitted() || doubleClick) {
        accept();
        return;
    }
    if (m_livePreview)
        emit fileSelected(m_list->activeFilePath());
}
