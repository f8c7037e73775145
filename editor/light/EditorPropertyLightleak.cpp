#include "editor/light/EditorPropertyLightleak.h"

#include "area/EditorArea.h"
#include "common/graphics/GraphicsScene.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/ResourceCategory.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/basic/FilterLensFlareWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/light/LightControlBuilder.h"
#include "editor/light/LightControlValues.h"
#include "editor/light/LightControls.h"
#include "editor/light/LightPreset.h"
#include "editor/scene/EditorImageItem.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QColor ListColor(0xA5, 0xAC, 0xB2);
// The view keeps its own drag mode and cursor while the page places its points.
const int ViewTakeOver = 2;

CoSliderBox* makeSlider(const QString& label, double minimum, double stop, double maximum, double value,
                        QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setRange(minimum, stop, maximum);
    box->setValue(value);
    box->setTracking(true);
    return box;
}

// The numbers of a comma list; false when one of them is not a finite number.
bool finiteNumbers(const QString& text, QList<double>* numbers)
{
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double number = part.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return false;
        numbers->append(number);
    }
    return true;
}

void* widgetData(QObject* object)
{
    return static_cast<void*>(object);
}

} // namespace

EditorPropertyLightleak::EditorPropertyLightleak(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("Lightleak"));
    setViewOption(ViewTakeOver, false);
    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();

    m_list = new CoImageListWidget(content);
    m_list->setColumnCount(3);
    m_list->setItemSize(QSize(70, 50));
    m_list->setTextVisible(true);
    m_list->setFixedHeight(260);
    auto* delegate = new CoImageListFileItemDelegate;
    delegate->setAspectMode(Qt::IgnoreAspectRatio);
    m_list->setItemDelegate(delegate);
    layout->addWidget(m_list, 1);

    m_brightness = makeSlider(tr("color/bright"), -100, 0, 100, 0, content);
    m_scale = makeSlider(tr("scale"), 10, 100, 1000, 100, content);
    m_angle = makeSlider(tr("angle"), -180, 0, 180, 0, content);
    m_aspectRatio = makeSlider(tr("filteroption/aspectratio"), 10, 100, 1000, 100, content);
    m_edgeGlare = makeSlider(tr("edgeglare"), 0, 50, 100, 100, content);
    for (CoSliderBox* box : {m_brightness, m_scale, m_angle, m_aspectRatio, m_edgeGlare}) {
        layout->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightleak::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_brightness, m_scale, m_angle, m_aspectRatio, m_edgeGlare});

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    m_tint = new QCheckBox(tr("color/tint"), content);
    grid->addWidget(m_tint, 0, 0);
    m_tintColor = new CoColorButton(content);
    m_tintColor->setAlphaEnabled(false);
    m_tintColor->setTracking(true);
    m_tintColor->setColor(Qt::white);
    grid->addWidget(m_tintColor, 0, 1);
    layout->addLayout(grid);
    connect(m_tint, &QCheckBox::clicked, this, &EditorPropertyLightleak::onValueChanged);
    connect(m_tintColor, &CoColorButton::colorChanged, this, &EditorPropertyLightleak::onValueChanged);

    m_pointItem = new EditorPointSelectItem(graphicsView(), nullptr, false);
    m_pointItem->setPointMode(2);
    m_pointItem->setContinuousUpdate(true);
    connect(m_pointItem.data(), &EditorPointSelectItem::changed, this, &EditorPropertyLightleak::onValueChanged);

    m_separator = new QFrame(content);
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setVisible(false);
    layout->addWidget(m_separator);

    addCompareButton(0);
    addResetButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLightleak::onButtonClicked);
    }

    m_seed = newSeed(m_seed);
    m_worker = new FilterLensFlareWorker;
    loadPresets();
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorPropertyLightleak::onFileSelected);
    setImmediatePreview(true);
}

EditorPropertyLightleak::~EditorPropertyLightleak()
{
    // The worker is in use until the run in flight has returned.
    stopRuns();
    clearLightControls(&m_controlWidgets);
    delete m_worker;
    // Out of a scene the item is the page's own; inside one, the scene deletes it with itself.
    if (m_pointItem && !m_pointItem->scene())
        delete m_pointItem.data();
}

int EditorPropertyLightleak::newSeed(int previous)
{
    // Two picks within one millisecond must still give the light a new random layout.
    const int seed = int(QDateTime::currentMSecsSinceEpoch() % 2147483647);
    return seed == previous ? (seed + 1) % 2147483647 : seed;
}

void EditorPropertyLightleak::scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* hash)
{
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.len")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.completeBaseName().toLower();
        QString title = name;
        title.replace(QLatin1Char('-'), QLatin1Char(' '));
        if (!title.isEmpty())
            title[0] = title.at(0).toUpper();
        const QString stem = file.filePath().left(file.filePath().size() - 4);
        const QString jpg = stem + QStringLiteral("-t.jpg");
        const int dash = name.indexOf(QLatin1Char('-'));
        CoImageListItem item;
        item.name = name;
        item.title = title;
        item.filePath = QFileInfo::exists(jpg) ? jpg : stem + QStringLiteral("-t.png");
        item.color = Qt::white;
        item.data = QVariantMap{{QStringLiteral("lenpath"), file.filePath()}};
        (*hash)[dash < 0 ? name : name.left(dash)].append(item);
    }
}

void EditorPropertyLightleak::loadPresets()
{
    const QString folder = QStringLiteral(":/res/filter/lightleak");
    const QString root = toResourceUrl(folder);
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    QHash<QString, QList<CoImageListItem>> hash;
    scanPresetFolder(root + QStringLiteral("/test"), &hash);
    QList<CoImageListCategory> list;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory group;
        for (const QString& prefix : category.prefixes) {
            QList<CoImageListItem> items = hash.value(prefix);
            std::stable_sort(items.begin(), items.end(),
                             [](const CoImageListItem& a, const CoImageListItem& b) { return a.name < b.name; });
            group.items << items;
        }
        for (CoImageListItem& item : group.items)
            item.color = ListColor;
        list.append(group);
    }
    m_list->setItems(list);
}

QString EditorPropertyLightleak::activePresetPath() const
{
    const QString active = m_list->activeFilePath();
    if (active.size() <= 4)
        return active;
    return active.left(active.size() - 6) + QStringLiteral(".len");
}

void EditorPropertyLightleak::updateControls()
{
    const QString active = m_list->activeFilePath();
    if (active.size() <= 4)
        return;
    const QString path = active.left(active.size() - 6) + QStringLiteral(".len");
    if (path == m_controlsPath)
        return;
    for (QWidget* widget : m_controlWidgets)
        widget->deleteLater();
    m_controlWidgets.clear();
    m_controlsPath = path;
    const QVariantList controls = readLightPresetControls(path);
    m_separator->setVisible(!controls.isEmpty());

    QWidget* content = contentFrame();
    QVBoxLayout* layout = contentLayout();
    QVariantList built;
    QList<CoSliderBox*> sliders;
    for (const QVariant& item : controls) {
        if (built.size() >= MaxLightControls)
            break;
        QVariantMap entry = item.toMap();
        const QString kind = entry.value(QStringLiteral("control")).toString();
        const QString title = tr(entry.value(QStringLiteral("title")).toString().toUtf8().constData());
        if (kind == QLatin1String("sliderbox")) {
            QList<double> range;
            if (!finiteNumbers(entry.value(QStringLiteral("range")).toString(), &range) || range.size() < 2)
                continue;
            const bool real = entry.value(QStringLiteral("valuetype")).toString() == QLatin1String("real");
            auto* box = new CoSliderBox(real, content);
            box->setSliderType(1);
            box->setTracking(true);
            box->setLabel(title);
            double minimum = range.at(0);
            double maximum = range.at(range.size() >= 3 ? 2 : 1);
            if (maximum < minimum)
                std::swap(minimum, maximum);
            if (range.size() >= 3)
                box->setRange(minimum, qBound(minimum, range.at(1), maximum), maximum);
            else
                box->setRange(minimum, maximum);
            const double value = lightValueReal(entry.value(QStringLiteral("default")), minimum);
            box->setValue(std::isfinite(value) ? value : minimum);
            connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(box);
            m_controlWidgets.push_back(box);
            sliders << box;
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(box)));
        } else if (kind == QLatin1String("checkbox")) {
            auto* box = new QCheckBox(title, content);
            box->setChecked(lightValueBool(entry.value(QStringLiteral("default"))));
            connect(box, &QCheckBox::toggled, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(box);
            m_controlWidgets.push_back(box);
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(box)));
        } else if (kind == QLatin1String("color")) {
            QList<double> rgb;
            if (!finiteNumbers(entry.value(QStringLiteral("default")).toString(), &rgb) || rgb.size() != 3)
                continue;
            // Label and button share one holder, so the pair leaves the layout together.
            auto* row = new QWidget(content);
            auto* grid = new QGridLayout(row);
            grid->setContentsMargins(0, 0, 0, 0);
            grid->addWidget(new QLabel(title, row), 0, 0);
            auto* button = new CoColorButton(row);
            button->setAlphaEnabled(false);
            button->setTracking(true);
            auto channel = [](double v) { return int(qBound(0.0, v, 255.0)); };
            button->setColor(QColor(channel(rgb.at(0)), channel(rgb.at(1)), channel(rgb.at(2))));
            grid->addWidget(button, 0, 1, 1, 2);
            connect(button, &CoColorButton::colorChanged, this, &EditorPropertyLightleak::onValueChanged);
            layout->addWidget(row);
            m_controlWidgets.push_back(row);
            entry.insert(QStringLiteral("widget"), QVariant::fromValue(widgetData(button)));
        }
        if (!sliders.isEmpty())
            CoSliderBox::alignSpinBoxWidths(sliders);
        built.append(entry);
    }
    m_controlList = built;
}

QVariantMap EditorPropertyLightleak::controlValues() const
{
    return collectLightControlValues(m_controlList);
}

void EditorPropertyLightleak::activate()
{
    EditorPropertyWidget::activate();
    // The page shows its own progress; the base's deactivation switches the indicator on again.
    setTaskIndicatorEnabled(false);
    preparePreviewSource(true);
}

void EditorPropertyLightleak::deactivate()
{
    m_result = QImage();
    if (m_pointItem) {
        if (m_pointItem->scene())
            m_pointItem->scene()->removeItem(m_pointItem);
        m_pointItem->reset();
    }
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLightleak::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Lightleak"), QVariantMap());
    property.setText(tr("filter/lightleak"));
    property[QStringLiteral("pointparameters")] = m_pointItem ? m_pointItem->pointMap() : QVariantMap();
    property[QStringLiteral("path")] = activePresetPath();
    property[QStringLiteral("seed")] = m_seed;
    property[QStringLiteral("brightness")] = m_brightness->value();
    property[QStringLiteral("scale")] = m_scale->value();
    property[QStringLiteral("angle")] = m_angle->value();
    property[QStringLiteral("edgeglare")] = m_edgeGlare->value();
    property[QStringLiteral("aspectratio")] = m_aspectRatio->value();
    property[QStringLiteral("tint")] = m_tint->isChecked();
    property[QStringLiteral("tintcolor")] = uint(m_tintColor->color().rgb() | 0xff000000u);
    const QVariantMap values = controlValues();
    if (!values.isEmpty())
        property[QStringLiteral("controlparameters")] = values;
    return property;
}

void EditorPropertyLightleak::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLightleak::onValueChanged()
{
    updateControls();
    m_changed = true;
    if (resetButton())
        resetButton()->setEnabled(true);
    QObject* from = sender();
    if (from == m_tint) {
        m_tintColor->setVisible(m_tint->isChecked());
    } else if (from == m_brightness || from == m_tintColor) {
        // Recoloured pictures depend on these; the worker drops them at the start of its next
        // run, so a preview still in flight is never disturbed.
        m_worker->dropTintCachesBeforeNextRun();
    }
    requestPreview();
}

void EditorPropertyLightleak::onFileSelected(QString, bool)
{
    const QString active = m_list->activeFilePath();
    if (active != m_lastPresetPath) {
        m_lastPresetPath = active;
        m_seed = newSeed(m_seed);
        m_worker->dropTintCachesBeforeNextRun();
    }
    updateControls();
    requestPreview();
}

void EditorPropertyLightleak::onButtonClicked()
{
    QObject* from = sender();
    if (from == cancelButton()) {
        closePage();
    } else if (from == applyButton()) {
        apply(historyFlag() ? QImage() : m_result.copy());
    } else if (from == resetButton()) {
        resetControls();
        requestPreview();
        m_changed = false;
        resetButton()->setEnabled(false);
    }
}

void EditorPropertyLightleak::resetControls()
{
    EditorArea* area = editorArea();
    if (m_pointItem && area && area->imageItem()) {
        EditorImageItem* image = area->imageItem();
        const bool blocked = m_pointItem->blockSignals(true);
        m_pointItem->setImageRect(image->mapRectToScene(image->boundingRect()));
        m_pointItem->blockSignals(blocked);
    }
    QList<QObject*> fixed{m_brightness, m_scale, m_angle, m_edgeGlare, m_aspectRatio, m_tint, m_tintColor};
    QList<bool> blocked;
    for (QObject* control : fixed)
        blocked << control->blockSignals(true);
    m_brightness->setValue(0);
    m_scale->setValue(100);
    m_angle->setValue(0);
    m_edgeGlare->setValue(100);
    m_aspectRatio->setValue(100);
    m_tint->setChecked(false);
    m_tintColor->setColor(Qt::white);
    for (int i = 0; i < fixed.size(); ++i)
        fixed.at(i)->blockSignals(blocked.at(i));
    m_tintColor->setVisible(m_tint->isChecked());
}

void EditorPropertyLightleak::loadActionProperty()
{
    setViewPanEnabled(false);
    GraphicsScene* scene = graphicsScene();
    if (m_pointItem && scene && m_pointItem->scene() != scene)
        scene->addItem(m_pointItem);
    if (m_pointItem)
        m_pointItem->showHandles();
    resetControls();
    requestPreview();
    m_changed = false;
    if (resetButton())
        resetButton()->setEnabled(false);
}

void EditorPropertyLightleak::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLightleak::processFinished(const QImage& result, const ActionProperty& property, int filterResult)
{
    // The base hands its own last property, the one history and macros record: it carries no
    // resource pictures of the light.
    const_cast<ActionProperty&>(property)[QStringLiteral("resourceMap")] = 0;
    keepFinishedResult(result, filterResult, m_result);
}

void EditorPropertyLightleak::onViewEnterEvent(QEvent*)
{
    if (m_pointItem)
        m_pointItem->onHoverEnter();
}

void EditorPropertyLightleak::onViewLeaveEvent(QEvent*)
{
    if (m_pointItem)
        m_pointItem->onHoverLeave();
}

void EditorPropertyLightleak::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool handled = m_pointItem && m_pointItem->handleSceneMouseEvent(event);
    // Presses on the photo never reach the editor while the page places its points.
    if (handled || event->type() == QEvent::GraphicsSceneMousePress)
        event->accept();
}
