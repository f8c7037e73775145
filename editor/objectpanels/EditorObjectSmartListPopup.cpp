/*
 * Shows the smart presets of all categories in a single grid and reports the thumbnail file that
 * was picked. The constructor builds the widgets and calls load(), which scans two folders into a
 * table keyed by name prefix and then lays the items out in category order. OK and a double click
 * both go through accept(), which raises the flag selectedPath() depends on. prepareShow() clears
 * the flag and the selection before the next showing.
 */
#include "editor/objectpanels/EditorObjectSmartListPopup.h"

#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtAlgorithms>

#include <algorithm>

EditorObjectSmartListPopup::EditorObjectSmartListPopup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    setCloseButtonVisible(false);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_list = new CoImageListWidget(content);
    m_list->setItemSize(QSize(64, 64));
    m_list->setColumnCount(5);
    m_list->setVisibleRows(6.5f);
    m_list->setHoverPreview(false);
    m_list->setHoverFreezeOnClick(false);
    // Owned by the list, so it lives exactly as long as the widget that paints with it.
    auto* delegate = new CoImageListFileItemDelegate(QStringList(), m_list);
    delegate->setAspectMode(0);
    delegate->setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));
    m_list->setItemDelegate(delegate);
    layout->addWidget(m_list, 1);

    auto* bottom = new QFrame(content);
    bottom->setObjectName(QStringLiteral("bottom"));
    auto* row = new QHBoxLayout(bottom);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();
    auto* cancel = new CoIconButton(QStringLiteral("common_cancel"), bottom);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->useBoxColorSet();
    cancel->setText(tr("cancel"));
    row->addWidget(cancel);
    auto* ok = new CoIconButton(QStringLiteral("common_apply"), bottom);
    ok->setObjectName(QStringLiteral("apply"));
    ok->useApplyColorSet();
    ok->setText(tr("ok"));
    row->addWidget(ok);
    layout->addWidget(bottom);
    setContentWidget(content);

    connect(cancel, &CoIconButton::clicked, this, &EditorObjectSmartListPopup::reject);
    connect(ok, &CoIconButton::clicked, this, &EditorObjectSmartListPopup::accept);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorObjectSmartListPopup::onFileSelected);
    // Comes last because it fills m_list.
    load();
}

// Empty after Cancel, and also after OK when nothing was selected, so a caller has to test the
// path in both cases.
QString EditorObjectSmartListPopup::selectedPath() const
{
    return m_accepted ? m_list->currentFilePath() : QString();
}

// "soft-glow" gives "soft"; "neon", without a dash, is its own group.
QString EditorObjectSmartListPopup::groupKey(const QString& name)
{
    const int dash = name.indexOf(QLatin1Char('-'));
    return dash < 0 ? name : name.left(dash);
}

// For "soft-glow.len" the name is "soft-glow", the title "Soft glow" and the picture
// "soft-glow-t.jpg". The preset's own path goes along in the data under "lenpath".
CoImageListItem EditorObjectSmartListPopup::presetItem(const QString& presetPath)
{
    const QFileInfo file(presetPath);
    CoImageListItem item;
    item.name = file.completeBaseName().toLower();
    QString rest = item.name.mid(1);
    rest.replace(QLatin1Char('-'), QLatin1Char(' '));
    item.title = item.name.left(1).toUpper() + rest;
    // Built from the file name as it is spelled, not from the lowered item name, so it also fits
    // where case matters.
    const QString base = file.path() + QLatin1Char('/') + file.completeBaseName();
    const QString jpeg = base + QStringLiteral("-t.jpg");
    // The png is taken without a check when there is no jpg. Both endings are six characters long,
    // and EditorObjectSmartPropFrame::addObject() cuts six to get back to the preset; another
    // ending must keep that length.
    item.filePath = QFileInfo::exists(jpeg) ? jpeg : base + QStringLiteral("-t.png");
    item.color = QColor(Qt::gray);
    item.data = QVariantMap{{QStringLiteral("lenpath"), file.filePath()}};
    return item;
}

// Adds to the table and does not clear it, so that several folders can share one.
void EditorObjectSmartListPopup::scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* table)
{
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.len")}, QDir::Files);
    for (const QFileInfo& file : files) {
        const CoImageListItem item = presetItem(file.filePath());
        (*table)[groupKey(item.name)].append(item);
    }
}

void EditorObjectSmartListPopup::load()
{
    const QString root = toResourceUrl(QStringLiteral(":/res/object/smart"));
    const QList<ResourceCategory> categories = loadResourceCategories(QStringLiteral(":/res/object/smart"));
    QHash<QString, QList<CoImageListItem>> table;
    scanPresetFolder(root + QStringLiteral("/free"), &table);
    scanPresetFolder(root + QStringLiteral("/zud"), &table);
    QList<CoImageListCategory> lists;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory list;
        // A prefix without files gives an empty list and adds nothing; a preset whose prefix no
        // category names does not appear.
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> items = table.value(prefix);
            std::sort(items.begin(), items.end());
            list.items.append(items);
        }
        lists.append(list);
    }
    m_list->setItems(lists);
}

void EditorObjectSmartListPopup::prepareShow()
{
    m_accepted = false;
    m_list->setCurrentFilePath(QString());
}

// The flag goes up before the signal, so that a slot can already read selectedPath().
void EditorObjectSmartListPopup::accept()
{
    m_accepted = true;
    emit fileSelected(m_list->currentFilePath());
    CoPopup::accept();
}

// A single click only selects; the list itself keeps the path.
void EditorObjectSmartListPopup::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(filePath)
    if (doubleClick)
        accept();
}
