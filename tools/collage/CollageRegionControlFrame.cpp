/*
 * Edits the photo of one collage region from a bar placed over the view. The region is known by
 * its index alone, and its photo holder is looked up again for each edit. Zoom, angle and flips go
 * straight to the item, while colour, tones and film are stored in the holder first and then
 * applied by the template's image filter. Film takes a round trip: the filter prepares a picture,
 * the film panel works on it, and the accepted result is stored like the other settings.
 * m_updating is raised while code fills controls, so that their signals are not taken for the
 * user's.
 */
#include "tools/collage/CollageRegionControlFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/IconTools.h"
#include "editor/core/ActionProperty.h"
#include "editor/film/EditorFilmPanel.h"
#include "editor/scene/EditorImageItem.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateImageFilter.h"
#include "tools/collage/CollageWidget.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

// Names of the entries in a holder's filter settings. FilmAccepted keeps the last film that was
// not empty, so the panel can open on it even after Film has been reset.
const char* const kColorKey = "Color";
const char* const kFilmKey = "Film";
const char* const kFilmAcceptedKey = "FilmAccepted";
// Each is stored as an int, with 0 as neutral. The names have to match those onFilterButtonClicked
// uses, or the reset would miss a tone.
const char* const kToneKeys[] = {"Deepen", "Brighten", "Darken", "Temperature"};

// An ActionProperty without parameters counts as no film; that is also what the reset stores.
bool hasFilm(const QVariant& film)
{
    return film.canConvert<ActionProperty>() && !film.value<ActionProperty>().parameters().isEmpty();
}

QString filmText(const QVariant& film)
{
    return hasFilm(film) ? film.value<ActionProperty>().text() : text("filter/film");
}

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::VLine);
    return line;
}

CoIconButton* labelButton(const QString& icon, QWidget* parent)
{
    auto* button = new CoIconButton(icon, parent);
    button->setProperty("_style", QStringLiteral("minIcon"));
    // Always the selected colours, no hover or pressed images: a label, not a button.
    button->setStateOption(1);
    button->setStateOption(2);
    return button;
}

} // namespace

// Ends hidden. showControl fills the controls for a region and brings the frame up.
CollageRegionControlFrame::CollageRegionControlFrame(CollageWidget* page, GraphicsView* view, CollageGraphicsItem* item,
                                                     QWidget* parent)
    : QFrame(parent)
    , m_page(page)
    , m_view(view)
    , m_item(item)
{
    ActionProperty::registerMetaType();
    // A widget without a cursor of its own shows its parent's, so the arrow is set here.
    setCursor(Qt::ArrowCursor);

    m_zoomSlider = new CoSlider(this);
    // Zoom starts at its minimum, so from 100 the slider can only go up.
    m_zoomSlider->setRange(100, 200);
    m_zoomSlider->setValue(100);
    m_zoomSlider->setTracking(true);
    m_zoomSlider->setFixedWidth(150);

    m_rotateSlider = new CoSlider(this);
    m_rotateSlider->setRange(-180, std::vector<int>{-90, 0, 90}, 180);
    m_rotateSlider->setValue(0);
    m_rotateSlider->setTracking(true);
    m_rotateSlider->setFixedWidth(150);

    auto makeButton = [this](const QString& icon, const char* tip) {
        auto* button = new CoIconButton(icon, this);
        button->setProperty("_style", QStringLiteral("minIcon"));
        button->setToolTip(text(tip));
        return button;
    };
    m_removeButton = makeButton(QStringLiteral("common_delete"), "remove");
    m_flipHorizontalButton = makeButton(QStringLiteral("common_fliph"), "rotate/fliphorizontal");
    m_flipVerticalButton = makeButton(QStringLiteral("common_flipv"), "rotate/flipvertical");
    m_deepenButton = makeButton(QStringLiteral("collage_deepen"), "filter/deepen");
    m_brightenButton = makeButton(QStringLiteral("collage_brighten"), "filter/brighten");
    m_darkenButton = makeButton(QStringLiteral("collage_darken"), "filter/darken");
    m_temperatureButton = makeButton(QStringLiteral("collage_temperature"), "color/temperature");
    m_resetButton = makeButton(QStringLiteral("common_reset"), "reset");

    m_colorFilterBox = new QComboBox(this);
    m_colorFilterBox->setFixedWidth(120);
    // Entry 0 holds a null pointer and means no colour filter. The reset and showControl both
    // count on it being first.
    m_colorFilterBox->addItem(text("color/original"), QVariant::fromValue(static_cast<QObject*>(nullptr)));

    m_filmButton = new CoIconButton(this);
    m_filmButton->setObjectName(QStringLiteral("filmButton"));
    m_filmButton->setText(text("filter/film"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(labelButton(QStringLiteral("editor_resize"), this), 0, 0);
    grid->addWidget(m_zoomSlider, 0, 1);
    auto* colorBox = new QHBoxLayout;
    colorBox->addSpacing(16);
    colorBox->addWidget(m_colorFilterBox);
    grid->addLayout(colorBox, 0, 2);
    grid->addWidget(labelButton(QStringLiteral("editor_rotate"), this), 1, 0);
    grid->addWidget(m_rotateSlider, 1, 1);
    auto* filmBox = new QHBoxLayout;
    filmBox->addSpacing(16);
    filmBox->addWidget(m_filmButton);
    grid->addLayout(filmBox, 1, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(m_flipHorizontalButton);
    row->addWidget(m_flipVerticalButton);
    row->addWidget(separator(this));
    row->addWidget(m_deepenButton);
    row->addWidget(m_brightenButton);
    row->addWidget(m_darkenButton);
    row->addWidget(m_temperatureButton);
    row->addWidget(m_resetButton);
    row->addWidget(separator(this));
    row->addWidget(m_removeButton);
    grid->addLayout(row, 2, 0, 1, 3);

    // One popup with one slider serves all four tone buttons. onFilterButtonClicked sets it up for
    // the button pressed.
    m_popup = new CoPopup(this, Qt::Popup);
    m_popup->setCloseButtonVisible(false);
    auto* popupContent = new QWidget;
    popupContent->setFixedHeight(160);
    auto* popupLayout = new QVBoxLayout(popupContent);
    popupLayout->setContentsMargins(8, 8, 8, 8);
    popupLayout->setSpacing(4);
    m_popupSlider = new QSlider(Qt::Vertical, popupContent);
    popupLayout->addWidget(m_popupSlider, 1, Qt::AlignHCenter);
    m_popupResetButton = new CoIconButton(QStringLiteral("common_reset"), popupContent);
    m_popupResetButton->useBoxColorSet();
    m_popupResetButton->setStyleSheet(QStringLiteral("CoIconButton { padding: 0px; margin: 0px; }"));
    popupLayout->addWidget(m_popupResetButton, 0, Qt::AlignHCenter);
    m_popup->setContentWidget(popupContent);

    if (WheelEventEater* eater = WheelEventEater::instance()) {
        eater->attachComboBox(m_colorFilterBox);
        eater->attach(m_popupSlider);
    }

    for (CoSlider* slider : {m_zoomSlider, m_rotateSlider}) {
        if (m_view) {
            connect(slider, &CoSlider::sliderPressed, m_view, &GraphicsView::enterFastMode);
            connect(slider, &CoSlider::sliderReleased, m_view, &GraphicsView::leaveFastMode);
        }
        connect(slider, &CoSlider::valueChanged, this, &CollageRegionControlFrame::onSliderChanged);
    }
    for (CoIconButton* button : {m_removeButton, m_flipHorizontalButton, m_flipVerticalButton, m_resetButton})
        connect(button, &QAbstractButton::clicked, this, &CollageRegionControlFrame::onButtonClicked);
    for (CoIconButton* button : {m_deepenButton, m_brightenButton, m_darkenButton, m_temperatureButton})
        connect(button, &QAbstractButton::clicked, this, &CollageRegionControlFrame::onFilterButtonClicked);
    connect(m_colorFilterBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CollageRegionControlFrame::onComboBoxChanged);
    connect(m_filmButton, &QAbstractButton::clicked, this, &CollageRegionControlFrame::onFilmButtonClicked);
    // Connected to the release and not to valueChanged, so a drag runs the region's filter once,
    // at its end.
    connect(m_popupSlider, &QSlider::sliderReleased, this, &CollageRegionControlFrame::onSliderReleased);
    connect(m_popupResetButton, &QAbstractButton::clicked, this, &CollageRegionControlFrame::onSliderResetButtonClicked);
    // Both keys click the remove button. The shortcuts belong to this frame, and Qt does not fire
    // those of a hidden widget, so the keys remove a photo only while the frame is showing.
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_removeButton, &QAbstractButton::click);
    }
    hide();
}

CollageRegionControlFrame::~CollageRegionControlFrame()
{
    delete m_popup;
    // The panel lives on the main frame but works on our image item.
    delete m_filmPanel.data();
    // Goes after the panel, which was given this item. If the panel's host was destroyed first,
    // the panel pointer is already null, and deleting null does nothing.
    delete m_filmImageItem;
}

// Fills the colour box from the new filter's actions; a null filter leaves only the original
// entry. The old filter is disconnected so that it can no longer deliver a film picture here.
void CollageRegionControlFrame::setImageFilter(CollageTemplateImageFilter* filter)
{
    if (m_imageFilter)
        disconnect(m_imageFilter, nullptr, this, nullptr);
    m_imageFilter = filter;
    // Clearing and refilling a combo box moves its current index, which would otherwise reach
    // onComboBoxChanged and overwrite the region's colour setting. The box is left on the original
    // entry until showControl selects the region's own.
    m_updating = true;
    m_colorFilterBox->clear();
    m_colorFilterBox->addItem(text("color/original"), QVariant::fromValue(static_cast<QObject*>(nullptr)));
    if (m_imageFilter) {
        for (QAction* action : m_imageFilter->colorFilterActions())
            m_colorFilterBox->addItem(action->text(), QVariant::fromValue(static_cast<QObject*>(action)));
        connect(m_imageFilter, &CollageTemplateImageFilter::filmImagePrepared, this,
                &CollageRegionControlFrame::onFilmImagePrepared);
    }
    m_updating = false;
}

// Null until the first film picture has arrived, because the panel is built on demand.
EditorFilmPanel* CollageRegionControlFrame::filmPanel() const
{
    return m_filmPanel.data();
}

// Null when there is no item, no template, or no region at the current index, so callers have to
// test the result.
CollageTemplateRegion* CollageRegionControlFrame::currentRegion() const
{
    CollageTemplate* t = m_item ? m_item->collageTemplate() : nullptr;
    return t ? t->region(m_currentIndex) : nullptr;
}

// Also null for a region without a photo, so one test covers both cases. The pointer leads into
// the region itself: fetch it again for each edit instead of keeping it.
CollageTemplateImageHolder* CollageRegionControlFrame::currentHolder() const
{
    CollageTemplateRegion* r = currentRegion();
    return (r && r->holder.hasPhoto()) ? &r->holder : nullptr;
}

// Shows the frame for a region that has a photo. For an index without a region, or a region
// without a photo, it hides the frame and sets the index to -1.
void CollageRegionControlFrame::showControl(int index)
{
    CollageTemplate* t = m_item ? m_item->collageTemplate() : nullptr;
    CollageTemplateRegion* r = t ? t->region(index) : nullptr;
    if (!r || !r->holder.hasPhoto()) {
        m_currentIndex = -1;
        hide();
        return;
    }
    m_currentIndex = index;
    // Setting the sliders and the box emits their change signals, which would send the values just
    // read back to the item and run the filter.
    m_updating = true;
    CollageTemplateImageHolder& holder = r->holder;
    m_zoomSlider->setValue(holder.zoom());
    m_rotateSlider->setValue(holder.angle());
    // By the entry itself: variants holding object pointers do not compare by pointer.
    QObject* const color = holder.filterSetting(QLatin1String(kColorKey)).value<QObject*>();
    // Stays 0, the original entry, when the holder has no colour or its action is not in the box.
    // The search starts at 1 because entry 0 holds the null pointer.
    int found = 0;
    for (int i = 1; color && i < m_colorFilterBox->count(); ++i) {
        if (m_colorFilterBox->itemData(i).value<QObject*>() == color)
            found = i;
    }
    m_colorFilterBox->setCurrentIndex(found);
    m_filmButton->setText(filmText(holder.filterSetting(QLatin1String(kFilmKey))));
    updateResetButton();
    m_updating = false;

    // The film's name may have changed the width of the film button, and the placement below needs
    // the final width and height.
    adjustSize();
    QWidget* area = parentWidget();
    // mapFromScene returns a polygon in the view's viewport coordinates, and its bounding box is
    // used for placing. Without a view the region's bounds are taken as they are.
    const QRect bounds = (m_view ? m_view->mapFromScene(m_item->mapToScene(r->bounds)).boundingRect()
                                 : r->bounds.toAlignedRect());
    const QRect p = area ? area->rect() : QRect(QPoint(0, 0), size());
    const int w = width();
    const int h = height();
    // Centred on the region, then pushed back inside the parent. With the centre at 500 and a
    // width of 300, x is 350; in a parent 600 wide, right() is 599 and x becomes 299. The left
    // edge is checked last, so a frame wider than its parent starts at the parent's left edge.
    int x = int(bounds.center().x() - w / 2);
    if (x + w > p.right())
        x = p.right() - w;
    if (x < p.left())
        x = p.left();
    // Starts at the region's bottom edge and moves up if it would leave the parent. With the edge
    // at 700, a height of 120 and a parent 720 high, y becomes 719 - 120 = 599.
    int y = bounds.bottom();
    if (y + h > p.bottom())
        y = p.bottom() - h;
    if (y < p.top())
        y = p.top();
    move(x, y);
    show();
}

void CollageRegionControlFrame::hideControl()
{
    m_currentIndex = -1;
    hide();
}

// The reset is offered when the colour, the film or one of the four tones differs from neutral.
// Zoom, angle and flips do not count, because the reset leaves them alone.
void CollageRegionControlFrame::updateResetButton()
{
    CollageTemplateImageHolder* holder = currentHolder();
    if (!holder)
        return;
    bool neutral = holder->filterSetting(QLatin1String(kColorKey)).value<QObject*>() == nullptr
                   && !hasFilm(holder->filterSetting(QLatin1String(kFilmKey)));
    for (const char* key : kToneKeys)
        neutral = neutral && holder->filterSetting(QLatin1String(key)).toInt() == 0;
    m_resetButton->setEnabled(!neutral);
}

// Call it after the new setting is in the holder, since no setting is passed along. The false
// argument asks for the ordinary result; onFilmButtonClicked passes true to get a picture for the
// panel.
void CollageRegionControlFrame::reapplyRegionFilter()
{
    if (!currentHolder())
        return;
    updateResetButton();
    CollageTemplate* t = m_item ? m_item->collageTemplate() : nullptr;
    if (t && t->imageFilter())
        t->imageFilter()->applyRegionFilter(m_currentIndex, false);
}

// Tells the sliders apart by sender(), so it works only when run by their signal. A direct call
// would change neither value.
void CollageRegionControlFrame::onSliderChanged(int value)
{
    if (m_updating || !m_item)
        return;
    if (sender() == m_zoomSlider)
        m_item->setRegionZoom(m_currentIndex, value);
    else if (sender() == m_rotateSlider)
        m_item->setRegionAngle(m_currentIndex, value);
}

void CollageRegionControlFrame::onButtonClicked()
{
    QObject* s = sender();
    if (!m_item)
        return;
    if (s == m_removeButton) {
        m_item->clearRegionPhoto(m_currentIndex);
        // Comes second, because it drops the index the removal needs.
        hideControl();
    } else if (s == m_flipHorizontalButton) {
        m_item->flipRegionPhoto(m_currentIndex, true);
    } else if (s == m_flipVerticalButton) {
        m_item->flipRegionPhoto(m_currentIndex, false);
    } else if (s == m_resetButton) {
        CollageTemplateImageHolder* holder = currentHolder();
        if (!holder)
            return;
        // Without the flag, setCurrentIndex(0) would make onComboBoxChanged store the colour and
        // run the filter at once. Here all settings are cleared first and the filter runs a single
        // time at the end.
        m_updating = true;
        m_colorFilterBox->setCurrentIndex(0);
        m_filmButton->setText(text("filter/film"));
        holder->setFilterSetting(QLatin1String(kColorKey), QVariant::fromValue(static_cast<QObject*>(nullptr)));
        // Only Film is emptied. FilmAccepted stays, so the panel opens next time on the film last
        // accepted.
        holder->setFilterSetting(QLatin1String(kFilmKey), QVariant::fromValue(ActionProperty()));
        for (const char* key : kToneKeys)
            holder->setFilterSetting(QLatin1String(key), 0);
        updateResetButton();
        m_updating = false;
        reapplyRegionFilter();
    }
}

void CollageRegionControlFrame::onComboBoxChanged(int index)
{
    if (m_updating || sender() != m_colorFilterBox)
        return;
    CollageTemplateImageHolder* holder = currentHolder();
    if (!holder)
        return;
    const QVariant entry = m_colorFilterBox->itemData(index);
    // Picking the colour already stored runs no filter. A holder without a colour entry reads as
    // null, which equals the original entry.
    if (entry.value<QObject*>() == holder->filterSetting(QLatin1String(kColorKey)).value<QObject*>())
        return;
    holder->setFilterSetting(QLatin1String(kColorKey), entry);
    reapplyRegionFilter();
}

void CollageRegionControlFrame::onFilterButtonClicked()
{
    if (m_updating || !currentHolder())
        return;
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!button)
        return;
    clearHoverState(button);
    QString key;
    int minimum = 0;
    bool withReset = false;
    if (button == m_deepenButton) {
        key = QStringLiteral("Deepen");
    } else if (button == m_brightenButton) {
        key = QStringLiteral("Brighten");
    } else if (button == m_darkenButton) {
        key = QStringLiteral("Darken");
    } else if (button == m_temperatureButton) {
        key = QStringLiteral("Temperature");
        // Temperature runs both ways, from -100 to 100, and its neutral 0 lies mid-scale, so it
        // gets a reset button. The other tones run from 0 to 100 and are neutral at the lower end.
        minimum = -100;
        withReset = true;
    } else {
        return;
    }
    m_updating = true;
    // The slider carries the name of the tone it is set up for, and onSliderReleased reads it back
    // to know what to store.
    m_popupSlider->setProperty("_parameter", key);
    // The range has to be set before the value. A stored temperature of -40 would be clamped to 0
    // if the slider still had the range 0 to 100 of another tone.
    m_popupSlider->setRange(minimum, 100);
    m_popupSlider->setValue(currentHolder()->filterSetting(key).toInt());
    m_updating = false;
    m_popupResetButton->setVisible(withReset);
    m_popup->setAnchor(button, Qt::AlignHCenter | Qt::AlignTop, Qt::AlignHCenter | Qt::AlignBottom, 0);
    m_popup->show();
}

// Stores the popup's value under the tone it was opened for. The popup closes even when nothing
// changed; releasing the slider at a stored 30 does no more than that.
void CollageRegionControlFrame::onSliderReleased()
{
    if (m_updating)
        return;
    m_popup->hide();
    CollageTemplateImageHolder* holder = currentHolder();
    if (!holder)
        return;
    const QString key = m_popupSlider->property("_parameter").toString();
    if (key.isEmpty() || m_popupSlider->value() == holder->filterSetting(key).toInt())
        return;
    holder->setFilterSetting(key, m_popupSlider->value());
    reapplyRegionFilter();
}

void CollageRegionControlFrame::onSliderResetButtonClicked()
{
    // setValue does not emit sliderReleased, so the slot is called directly. It closes the popup
    // and, unless 0 was already stored, stores it and runs the filter.
    m_popupSlider->setValue(0);
    if (!m_updating)
        onSliderReleased();
}

void CollageRegionControlFrame::onFilmButtonClicked()
{
    // The film panel opens on the region's photo after colour filter and tones, which the image
    // filter prepares and hands back through filmImagePrepared.
    if (m_updating || !m_imageFilter || !currentHolder())
        return;
    m_imageFilter->applyRegionFilter(m_currentIndex, true);
}

void CollageRegionControlFrame::onFilmImagePrepared(QImage image)
{
    // Looked up afresh instead of being kept from the click; without a photo at the current index
    // the panel does not open.
    CollageTemplateImageHolder* holder = currentHolder();
    if (!holder)
        return;
    // Built at the first use and then kept. The pointer turns null if the host destroys the panel,
    // and the next picture then builds a new one around the same image item.
    if (!m_filmPanel) {
        QWidget* host = m_page ? m_page->mainFrame() : nullptr;
        if (!host)
            host = window();
        m_filmPanel = new EditorFilmPanel(EditorFilmPanel::Film, host, QMargins(), EditorPanel::Float);
        connect(m_filmPanel, &EditorPanel::finished, this, &CollageRegionControlFrame::onPanelFinished);
        if (!m_filmImageItem)
            m_filmImageItem = new EditorImageItem;
        m_filmPanel->setImageItem(m_filmImageItem);
    }
    m_filmImageItem->setImage(image);
    // Starts from the last accepted film and not from Film, which a reset may have emptied. If
    // none was stored, value() yields a default ActionProperty.
    const ActionProperty accepted = holder->filterSetting(QLatin1String(kFilmAcceptedKey)).value<ActionProperty>();
    m_filmPanel->setInitialActionProperty(accepted);
    m_filmPanel->editLayer(accepted, QList<ActionProperty>());
    // The panel may be destroyed during the 100 ms wait, so the lambda holds a guarded pointer and
    // tests it. Passing this as context cancels the call if the frame goes first.
    QPointer<EditorFilmPanel> panel = m_filmPanel;
    QTimer::singleShot(100, this, [panel]() {
        if (panel)
            panel->showPanel();
    });
}

// Cancelling the panel leaves the stored film, the button text and the picture as they were.
void CollageRegionControlFrame::onPanelFinished(bool accepted)
{
    auto* panel = qobject_cast<EditorPanel*>(sender());
    if (!panel || !accepted)
        return;
    CollageTemplateImageHolder* holder = currentHolder();
    if (!holder)
        return;
    const ActionProperty result = panel->actionProperty();
    const QVariant film = QVariant::fromValue(result);
    // Accepting without a film empties Film below but leaves FilmAccepted alone, so the last real
    // choice is still there when the panel opens again.
    if (!result.parameters().isEmpty())
        holder->setFilterSetting(QLatin1String(kFilmAcceptedKey), film);
    holder->setFilterSetting(QLatin1String(kFilmKey), film);
    m_filmButton->setText(filmText(film));
    reapplyRegionFilter();
}
