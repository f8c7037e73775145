/*
 * Edits one glass object: its shape from a list of thumbnails, and its angle, scale, border and
 * colour. setItem fills the controls under m_updating, and later changes go from the slots to the
 * object, the angle by way of a signal. After a change updateState captures the object's style in
 * m_lastState, which addGlassObject loads into the next object. That style is read from the
 * configuration in the constructor and written back in the destructor. The chosen shape also
 * decides which rows are visible.
 */
#include "editor/objectpanels/EditorObjectGlassPropFrame.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/ResourceCategory.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSlider.h"
#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectGlassItem.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

namespace {

// Whole degrees for the slider and the spin box. The fraction is cut towards zero, so a normalised
// 44.9 shows as 44 and -44.9 as -44.
int shownAngle(double angle)
{
    return int(EditorObjectItem::normalizeAngle(angle));
}

} // namespace

EditorObjectGlassPropFrame::ListItemDelegate::ListItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
}

// An entry's file path names the shape, which for the basic shapes is not a file at all. The
// thumbnail's path is in the entry's data, so that is what the base class gets to draw.
void EditorObjectGlassPropFrame::ListItemDelegate::paint(QPainter* painter, const QString& filePath,
                                                         const QVariant& data, const QSize& pixelSize,
                                                         const QRect& target, bool selected)
{
    Q_UNUSED(filePath)
    CoImageListFileItemDelegate::paint(painter, data.toString(), data, pixelSize, target, selected);
}

EditorObjectGlassPropFrame::EditorObjectGlassPropFrame(const QString& category, void* host, QWidget* parent)
    : EditorObjectPropFrame(parent)
    , m_category(category)
{
    Q_UNUSED(host)
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(6);

    m_list = new CoImageListWidget(this);
    m_list->setItemSize(QSize(64, 64));
    m_list->setImageSize(QSize(6, 6));
    m_list->setColumnCount(4);
    m_list->setVisibleRows(3.5f);
    m_list->setHoverFreezeOnClick(false);
    m_list->setItemDelegate(new ListItemDelegate);
    grid->addWidget(m_list, 1, 0, 1, 3);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorObjectGlassPropFrame::onFileSelected);

    auto* controls = new QFrame(this);
    auto* rows = new QGridLayout(controls);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setHorizontalSpacing(6);
    rows->setVerticalSpacing(4);
    grid->addWidget(controls, 2, 0);

    // Builds one row and returns its label. Slider and box are passed by reference so that the
    // members are set; onSliderValueChanged later compares sender() with them.
    auto makeRow = [&](int row, const QString& text, CoSlider*& slider, QSpinBox*& box, int min,
                       const std::vector<int>& stops, int max) {
        auto* label = new QLabel(text, controls);
        slider = new CoSlider;
        slider->setParent(controls);
        slider->setRange(min, stops, max);
        box = new QSpinBox(controls);
        box->setRange(min, max);
        rows->addWidget(label, row, 0);
        rows->addWidget(slider, row, 1);
        rows->addWidget(box, row, 2);
        WheelEventEater::instance()->attachWidget(box);
        // Linked both ways; the circle ends because a spin box does not signal a value it already
        // has. The item is served from the slider alone, so a number typed into the box reaches it
        // through the slider.
        connect(slider, &CoSlider::valueChanged, box, &QSpinBox::setValue);
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), slider, &CoSlider::setValue);
        connect(slider, &CoSlider::valueChanged, this, &EditorObjectGlassPropFrame::onSliderValueChanged);
        return label;
    };
    makeRow(2, tr("angle"), m_angleSlider, m_angleBox, -180, {-90, 0, 90}, 180);
    makeRow(3, tr("scale") + QStringLiteral(" (%)"), m_scaleSlider, m_scaleBox, 50, {100, 200, 300, 400}, 500);
    // This label is kept, unlike the two above, because updateRowVisibility hides it with its row.
    m_borderLabel = makeRow(4, tr("filteroption/border"), m_borderSlider, m_borderBox, 0, {}, 100);
    m_colorLabel = new QLabel(tr("color/color"), controls);
    m_colorButton = new CoColorButton(controls);
    m_colorButton->setTracking(true);
    auto* colorRow = new QHBoxLayout;
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->addWidget(m_colorButton);
    colorRow->addStretch();
    rows->addWidget(m_colorLabel, 5, 0);
    rows->addLayout(colorRow, 5, 1);
    rows->addItem(new QSpacerItem(1, 1), 6, 0);
    rows->setRowStretch(6, 1);
    rows->setColumnStretch(1, 1);
    // Taken while all rows are visible, so hiding the border and colour rows later does not change
    // the panel's height; the stretching last row takes up the space.
    controls->setFixedHeight(controls->sizeHint().height());

    // Releasing the angle slider asks for a commit, while scale and border are framed by entering
    // and leaving fast mode.
    connect(m_angleSlider, &CoSlider::sliderReleased, this, &EditorObjectGlassPropFrame::requestCommitStateChange);
    for (CoSlider* slider : {m_scaleSlider, m_borderSlider}) {
        connect(slider, &CoSlider::sliderPressed, this, &EditorObjectGlassPropFrame::requestEnterFastMode);
        connect(slider, &CoSlider::sliderReleased, this, &EditorObjectGlassPropFrame::requestLeaveFastMode);
    }
    connect(m_colorButton, &CoColorButton::colorChanged, this, &EditorObjectGlassPropFrame::onColorChanged);

    // Without a category nothing is loaded or saved. Text that yields an empty map leaves
    // m_lastState empty, and addGlassObject then skips loading a style.
    if (!m_category.isEmpty()) {
        const QVariantMap state = JsonConverter::fromJsonString(CoConfigStore::stringValue(lastStateKey(m_category)),
                                                                nullptr);
        if (!state.isEmpty())
            m_lastState = state;
    }
    loadShapeList();
}

EditorObjectGlassPropFrame::~EditorObjectGlassPropFrame()
{
    saveLastState();
}

QString EditorObjectGlassPropFrame::lastStateKey(const QString& category)
{
    return category + QStringLiteral("/Object.LastState.Glass");
}

// Collects the thumbnails of both subfolders by the part of the name before the first hyphen, then
// lists them in the order in which the resource categories name these prefixes. Files whose prefix
// no category names are left out.
void EditorObjectGlassPropFrame::loadShapeList()
{
    const QString folder = toResourceUrl(QStringLiteral(":/res/object/magnifier"));
    const QList<ResourceCategory> categories = loadResourceCategories(QStringLiteral(":/res/object/magnifier"));
    QHash<QString, QList<CoImageListItem>> byPrefix;
    for (const QString& sub : {QStringLiteral("/free"), QStringLiteral("/zud")}) {
        const QFileInfoList files = QDir(folder + sub).entryInfoList({QStringLiteral("*-t.png")}, QDir::Files);
        for (const QFileInfo& file : files) {
            // In lower case, so the prefixes in the categories must be in lower case to match. The
            // file filter guarantees a hyphen in the name.
            const QString name = file.completeBaseName().toLower();
            const QString prefix = name.left(name.indexOf(QLatin1Char('-')));
            CoImageListItem entry;
            entry.name = name;
            entry.title = name;
            const QString path = file.filePath();
            // "basic-01-t" loses two characters and becomes the plain name "basic-01", which
            // updateRowVisibility looks for. For other shapes the six characters of "-t.png" are
            // replaced, so "star-02-t.png" leads to "star-02.svg" in the same folder.
            entry.filePath = prefix == QLatin1String("basic") ? name.left(name.size() - 2)
                                                               : path.left(path.size() - 6) + QStringLiteral(".svg");
            entry.data = path;
            byPrefix[prefix].append(entry);
        }
    }
    CoImageListCategory all;
    for (const ResourceCategory& category : categories) {
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> entries = byPrefix.value(prefix);
            if (entries.isEmpty())
                continue;
            // Sorted within one prefix only, so the order of the prefixes is kept.
            std::sort(entries.begin(), entries.end());
            all.items.append(entries);
        }
    }
    m_list->setItems({all});
}

// With null the controls keep their last values, but the slots do nothing without an item.
void EditorObjectGlassPropFrame::setItem(EditorObjectGlassItem* item)
{
    if (m_item)
        disconnect(m_item, &QObject::destroyed, this, &EditorObjectGlassPropFrame::onItemDestroyed);
    m_item = item;
    if (!item)
        return;
    connect(item, &QObject::destroyed, this, &EditorObjectGlassPropFrame::onItemDestroyed);
    m_lastState = item->saveBaseProperties(1);
    // A flag instead of signal blockers: the spin boxes follow the sliders through their signals,
    // which blocking would cut, while onSliderValueChanged ignores them as long as this is set.
    m_updating = true;
    m_angleSlider->setValue(shownAngle(item->rotationDegrees()));
    m_scaleSlider->setValue(item->scale());
    m_list->setCurrentFilePath(item->shapeFile());
    m_borderSlider->setValue(item->strokeWidth());
    m_colorButton->setColor(item->strokeColor());
    updateRowVisibility(item->shapeFile());
    m_updating = false;
}

// "basic-01" shows border and colour, "basic-02" the border alone, and other shapes neither.
void EditorObjectGlassPropFrame::updateRowVisibility(const QString& shapeFile)
{
    const bool border = shapeFile == QLatin1String("basic-01") || shapeFile == QLatin1String("basic-02");
    const bool color = shapeFile == QLatin1String("basic-01");
    m_borderLabel->setVisible(border);
    m_borderSlider->setVisible(border);
    m_borderBox->setVisible(border);
    m_colorLabel->setVisible(color);
    m_colorButton->setVisible(color);
}

// Adds an object in the middle of the visible area, or of the whole image when there is no view or
// nothing is visible. Returns null without a control or an image. The frame is not bound to the
// new object here.
EditorObjectGlassItem* EditorObjectGlassPropFrame::addGlassObject(EditorObjectControlItem* control)
{
    if (!control || !control->imageHolder())
        return nullptr;
    QRectF visible = control->view() ? control->view()->visualRect() : QRectF();
    if (visible.isEmpty())
        visible = control->imageRect();
    const QSizeF half = visible.size() * 0.5;
    auto* item = new EditorObjectGlassItem(control->imageHolder());
    // Loaded before position and rectangle are set, so that the geometry below has the last word.
    if (!m_lastState.isEmpty())
        item->loadBaseProperties(m_lastState, 0);
    item->setRefSize(control->imageRect().size());
    item->setPos(visible.center());
    // Half the shorter visible side, rounded to a whole number: 800 x 602 gives 301. Halving that
    // as an integer gives 150, so the square runs from -150 to 151 and keeps whole coordinates.
    const int side = int(std::floor(qMin(half.width(), half.height()) + 0.5));
    const int h = side / 2;
    item->setRect(QRectF(-h, -h, side, side));
    control->addObject(item);
    return item;
}

void EditorObjectGlassPropFrame::saveLastState()
{
    if (m_category.isEmpty())
        return;
    CoConfigStore::setValue(lastStateKey(m_category),
                            JsonConverter::toJsonString(m_lastState, QJsonDocument::Compact, nullptr));
}

// Does nothing without an item, so the last captured style survives the object's removal.
void EditorObjectGlassPropFrame::updateState()
{
    if (m_item)
        m_lastState = m_item->saveBaseProperties(1);
}

// Shows an angle that was changed elsewhere. With the slider's signals on, this would send
// requestChangeAngle again; with them blocked the box no longer follows, so it is set separately.
void EditorObjectGlassPropFrame::onAngleChanged(double angle)
{
    const QSignalBlocker a(m_angleSlider);
    const QSignalBlocker b(m_angleBox);
    m_angleSlider->setValue(shownAngle(angle));
    m_angleBox->setValue(shownAngle(angle));
}

void EditorObjectGlassPropFrame::onItemDestroyed()
{
    m_item = nullptr;
}

void EditorObjectGlassPropFrame::onFileSelected(QString filePath, bool doubleClick)
{
    Q_UNUSED(doubleClick)
    if (m_updating || !m_item)
        return;
    // The item is changed before updateState, which reads the style back from it; the new shape is
    // then what the next object starts with.
    m_item->setShapeFile(filePath);
    updateState();
    updateRowVisibility(filePath);
}

void EditorObjectGlassPropFrame::onSliderValueChanged(int value)
{
    if (m_updating || !m_item)
        return;
    QObject* from = sender();
    // The angle goes out as a request. A directly connected receiver has turned the item by the
    // time updateState runs below, so the new angle is captured too.
    if (from == m_angleSlider)
        emit requestChangeAngle(value);
    else if (from == m_scaleSlider)
        m_item->setScale(value);
    else if (from == m_borderSlider)
        m_item->setStrokeWidth(value);
    else
        return;
    updateState();
}

void EditorObjectGlassPropFrame::onColorChanged(QColor color)
{
    // The first test matters while setItem sets the button's colour, the second after the item was
    // destroyed.
    if (m_updating || !m_item)
        return;
    m_item->setStrokeColor(color);
    updateState();
}
