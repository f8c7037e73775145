#include "editor/film/EditorFilmLightPresetPage.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/FilmAssetListing.h"
#include "editor/film/FilterFilmWorker.h"

#include <QCheckBox>
#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

EditorFilmLightPresetPage::EditorFilmLightPresetPage(GraphicsView* view, QWidget* parent, const QString& mode,
                                                     bool pointFlag)
    : EditorFilmListPage(parent, new CoImageListFileItemDelegate)
    , m_mode(mode)
    , m_view(view)
{
    m_pointItem = new EditorPointSelectItem(view, nullptr, pointFlag);
    m_pointItem->setPointMode(2);
    m_pointItem->setContinuousUpdate(true);
    setImmediate(true);
}

EditorFilmLightPresetPage::~EditorFilmLightPresetPage()
{
    // Runs end before the view and the point item are let go.
    stopRuns();
    if (m_view && m_view->graphicsEvent() == this)
        m_view->setGraphicsEvent(m_savedHandler);
    // Out of a scene the item is the page's own; inside one, the scene deletes it with itself.
    if (m_pointItem) {
        if (m_pointItem->scene())
            m_pointItem->scene()->removeItem(m_pointItem);
        delete m_pointItem.data();
    }
}

CoSliderBox* EditorFilmLightPresetPage::addSliderRow(QGridLayout* grid, int row, const QString& label,
                                                      double minimum, double centre, double maximum, double value,
                                                      QWidget* parent, int columnSpan)
{
    grid->addWidget(new QLabel(label, parent), row, 0);
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(0);
    box->setRange(minimum, centre, maximum);
    box->setValue(value);
    grid->addWidget(box, row, 1, 1, columnSpan);
    return box;
}

void EditorFilmLightPresetPage::createTintControls()
{
    m_tintBox = new QCheckBox(tr("color/tint"), this);
    m_colorButton = new CoColorButton(this);
    m_colorButton->setAlphaEnabled(false);
    m_colorButton->setColor(Qt::white);
    m_colorButton->setTracking(true);
}

int EditorFilmLightPresetPage::newSeed(int previous)
{
    const int seed = int(QDateTime::currentMSecsSinceEpoch() % 2147483647);
    return seed == previous ? (seed + 1) % 2147483647 : seed;
}

void EditorFilmLightPresetPage::setPresetList(QList<CoImageListCategory> categories)
{
    for (int i = 0; i < categories.size(); ++i) {
        const QColor color = groupColor(i + 1);
        for (CoImageListItem& item : categories[i].items)
            item.color = color;
    }
    if (!categories.isEmpty())
        categories[0].items.prepend(FilmAssetListing::noneEntry(tr("none")));
    m_list->setItems(categories);
}

void EditorFilmLightPresetPage::attachToView(bool fitPoint)
{
    if (!m_view)
        return;
    GraphicsEvent* current = m_view->graphicsEvent();
    if (current != this)
        m_savedHandler = current;
    m_view->setGraphicsEvent(this);
    m_view->setFocus(Qt::OtherFocusReason);
    if (m_pointItem) {
        if (fitPoint)
            m_pointItem->setImageRect(m_view->sceneRect());
        if (m_view->scene() && m_pointItem->scene() != m_view->scene())
            m_view->scene()->addItem(m_pointItem);
        m_pointItem->showHandles();
    }
}

void EditorFilmLightPresetPage::leave()
{
    if (m_entered) {
        m_entered = false;
        if (m_view && m_view->graphicsEvent() == this)
            m_view->setGraphicsEvent(m_savedHandler);
        m_savedHandler = nullptr;
        if (m_pointItem) {
            if (m_pointItem->scene())
                m_pointItem->scene()->removeItem(m_pointItem);
            if (!m_keepPointsOnLeave)
                m_pointItem->reset();
        }
    }
    EditorFilmListPage::leave();
}

void EditorFilmLightPresetPage::updatePointVisible()
{
    if (m_pointItem)
        m_pointItem->setVisible(!m_list->activeFilePath().isEmpty());
}

ActionProperty EditorFilmLightPresetPage::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return composeActionProperty();
}

bool EditorFilmLightPresetPage::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == m_mode;
}

void EditorFilmLightPresetPage::runTask()
{
    submit(m_worker, sourceImage(), composeActionProperty());
}

void EditorFilmLightPresetPage::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() == m_mode) {
        emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
        finishTask();
    }
}

void EditorFilmLightPresetPage::onViewEnterEvent(QEvent*)
{
    if (m_pointItem)
        m_pointItem->onHoverEnter();
}

void EditorFilmLightPresetPage::onViewLeaveEvent(QEvent*)
{
    if (m_pointItem)
        m_pointItem->onHoverLeave();
}

void EditorFilmLightPresetPage::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool handled = m_pointItem && m_pointItem->handleSceneMouseEvent(event);
    // Presses on the photo never reach the editor while the page is entered.
    if (handled || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}
