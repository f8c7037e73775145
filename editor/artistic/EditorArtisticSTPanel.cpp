/*
 * Lets the user choose a painting style beside a preview of the image. The constructor builds the
 * view, the style list and the worker; preparePanel then takes the image and the initial style and
 * starts the first run. Later picks go through onFileSelected into m_style and a scheduled
 * process, whose result arrives in onProcessFinished and replaces the preview. The choice leaves
 * the panel as a style path, stored by onAccepted in the action property.
 */
#include "editor/artistic/EditorArtisticSTPanel.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/workers/FilterArtisticSTWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor ItemColour(0xa5, 0xac, 0xb2);

} // namespace

EditorArtisticSTPanel::EditorArtisticSTPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
{
    setTitle(tr("filter/artisticst"));

    m_view = new GraphicsView(contentFrame());
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_view->setCursor(Qt::OpenHandCursor);
    leftLayout()->addWidget(m_view, 1);

    m_styleList = new CoImageListWidget;
    m_styleList->setItemSize(QSize(80, 80));
    m_styleList->setColumnCount(3);
    m_styleList->setTextVisible(true);
    m_styleList->setFixedHeight(340);
    m_styleList->setHoverPreview(false);
    auto* delegate = new CoImageListFileItemDelegate(QStringList(), m_styleList);
    delegate->setAspectMode(0);
    m_styleList->setItemDelegate(delegate);
    controlLayout()->addWidget(m_styleList, 1);

    addCompareButton(false);
    addCancelButton();
    addApplyButton(tr("apply"));
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorArtisticSTPanel::onAccepted);

    addCompareHelpers(this, &EditorArtisticSTPanel::onCompareButtonPressed,
                      &EditorArtisticSTPanel::onCompareButtonReleased, m_buttonCompare, m_viewCompare);

    m_worker = new FilterArtisticSTWorker;

    // Filled before the connection below is made, so loading the list cannot reach onFileSelected
    // and start a run.
    m_styleList->setItems(styleCategories());
    connect(m_styleList, &CoImageListWidget::fileSelected, this, &EditorArtisticSTPanel::onFileSelected);
}

EditorArtisticSTPanel::~EditorArtisticSTPanel()
{
    // The processor's runs hold the worker.
    drainRuns();
    delete m_worker;
    m_worker = nullptr;
}

// Collects the .ini files of both subfolders, groups them by prefix and lays the groups out as the
// categories name them. A file "Ink-Soft-Night.ini" gets the name "ink-soft-night", the title
// "night", the prefix "ink" and the picture "Ink-Soft-Night.jpg". Without a dash the whole name
// serves as both title and prefix.
QList<CoImageListCategory> EditorArtisticSTPanel::styleCategories()
{
    const QString folder = toResourceUrl(QString::fromLatin1(StyleFolder));
    // Styles by prefix: the base name before its first "-".
    QMap<QString, QList<CoImageListItem>> byPrefix;
    for (const QString& sub : {QStringLiteral("/free"), QStringLiteral("/zud")}) {
        const QDir dir(folder + sub);
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name)) {
            CoImageListItem item;
            item.name = file.completeBaseName().toLower();
            item.title = item.name.section(QLatin1Char('-'), -1);
            const QString ini = file.filePath();
            // Takes off the four characters of ".ini"; the picture is expected beside it under the
            // same name.
            item.filePath = ini.left(ini.size() - 4) + QStringLiteral(".jpg");
            item.data = QVariantMap{{QStringLiteral("inipath"), ini}};
            byPrefix[item.name.section(QLatin1Char('-'), 0, 0)].append(item);
        }
    }
    QList<CoImageListCategory> list;
    for (const ResourceCategory& category : loadResourceCategories(QString::fromLatin1(StyleFolder))) {
        CoImageListCategory entry;
        // Prefixes keep the category's order and sorting happens within each one, which mixes the
        // two subfolders: "ink-a" from the second comes before "ink-b" from the first. Names were
        // lowercased, so a prefix with capitals matches nothing, and a file whose prefix is in no
        // category does not appear.
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> items = byPrefix.value(prefix);
            std::sort(items.begin(), items.end(),
                      [](const CoImageListItem& a, const CoImageListItem& b) { return a.name < b.name; });
            entry.items.append(items);
        }
        for (CoImageListItem& item : entry.items)
            item.color = ItemColour;
        list.append(entry);
    }
    // "none" needs a category to stand in; a folder without any gets one for it alone.
    if (list.isEmpty())
        list.append(CoImageListCategory());
    CoImageListItem none;
    // No file path is set on this item, in line with the empty m_style that means no style.
    none.title = tr("none");
    none.color = ItemColour;
    list.first().items.prepend(none);
    return list;
}

bool EditorArtisticSTPanel::eventFilter(QObject* watched, QEvent* event)
{
    // True ends the event here; whatever the preview fitting does not consume goes on to the base
    // class.
    if (keepPreviewFitted(watched, event, m_view, m_imageItem))
        return true;
    return EditorPanel::eventFilter(watched, event);
}

void EditorArtisticSTPanel::onViewMouseEvent(QMouseEvent* event, bool)
{
    m_viewCompare->handleMouseEvent(event);
}

void EditorArtisticSTPanel::preparePanel()
{
    m_sourceImage = currentImage();
    // Until a run delivers, the result is the source itself, so a comparison has an image for both
    // sides.
    m_resultImage = m_sourceImage;
    m_imageItem->setImageSize(m_sourceImage.size());
    m_imageItem->setImage(m_sourceImage);
    {
        // The blocker covers setting the current item, which is not a choice by the user, and its
        // scope ends before the first run starts.
        ChildSignalBlocker blocker(this);
        const QVariantMap initial = initialActionProperty().parameters();
        m_style = initial.contains(QStringLiteral("style")) ? initial.value(QStringLiteral("style")).toString()
                                                            : QString();
        // A path no item carries stays the style while the first item, "none", shows as current.
        m_styleList->setCurrentFilePath(m_style);
    }
    fitPreview(m_view, m_imageItem);
    // At once, not through the task timer, but busy like any run.
    onTaskTimerTimeout();
}

void EditorArtisticSTPanel::process()
{
    // Runs start from the source and not from the last result, so styles do not pile up. "mode"
    // belongs to the preview alone: onAccepted leaves it out.
    const ActionProperty property(QStringLiteral("ArtisticST"),
                                  {{QStringLiteral("mode"), QStringLiteral("preview")}, {QStringLiteral("style"), m_style}});
    processor()->process(m_worker, m_sourceImage, property, 0, 0, 100);
}

void EditorArtisticSTPanel::onProcessFinished(QImage image, ActionProperty, int)
{
    // A failed run (no model, say) hands back nothing: the last preview stays.
    if (!image.isNull()) {
        m_resultImage = image;
        m_imageItem->setImage(m_resultImage);
    }
    // Reached for a null image too, so a failed run is finished like any other.
    finishProcess();
}

void EditorArtisticSTPanel::onFileSelected(QString, bool)
{
    // The list is asked instead of the arguments. Picking the current style again starts no run.
    const QString style = m_styleList->activeFilePath();
    if (style == m_style)
        return;
    m_style = style;
    scheduleProcess();
}

void EditorArtisticSTPanel::onAccepted()
{
    // Has to be stored before accept, since the page's onPanelFinished reads the style from it.
    setActionProperty(ActionProperty(QStringLiteral("ArtisticST"), {{QStringLiteral("style"), m_style}}));
    accept();
}

void EditorArtisticSTPanel::onCompareButtonPressed()
{
    showCompared(true, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorArtisticSTPanel::onCompareButtonReleased()
{
    showCompared(false, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorArtisticSTPanel::panelFinished(bool)
{
    // The same for accept and cancel: the page takes the style from the action property and needs
    // none of these images.
    releasePreview(m_imageItem, &m_sourceImage, &m_resultImage);
}

void EditorArtisticSTPanel::adjustContentSize(const QSize& available)
{
    sizeViewBeside(m_view, m_sourceImage, available, 350);
}
