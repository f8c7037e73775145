/*
 * Builds and previews an "Overlay" layer from a picture list, flips and turns, sliders and a blend
 * mode. loadData() groups the picture files by name prefix and gives them to the list; enter()
 * puts a stored layer into the controls; later changes go through requestTask() to runTask(), and
 * the worker's image returns in onProcessFinished(). buildProperty() makes both the preview layer
 * and the accepted one. m_lastIndex holds the list's current entry and m_selectedIndex the one
 * last reported, and a preview carries the page's transform only while the two agree.
 */
#include "editor/film/EditorFilmOverlayWidget.h"

#include "common/pickers/ResourceCategory.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/filter/StoredValue.h"
#include "editor/film/FilmPictureSliders.h"
#include "editor/pageparts/FilmAssetListing.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

EditorFilmOverlayWidget::EditorFilmOverlayWidget(QWidget* parent)
    : EditorFilmListPage(parent, new CoImageListFileItemDelegate)
{
    setImmediate(true);
    QVBoxLayout* layout = pageLayout();
    m_list->setTextOverImage(false);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    auto* commands = new QHBoxLayout;
    commands->setContentsMargins(0, 0, 0, 0);
    commands->addStretch(3);
    m_commandButtons = FilmTransformCommands::addButtons(commands, this);
    for (CoIconButton* button : qAsConst(m_commandButtons))
        connect(button, &CoIconButton::clicked, this, &EditorFilmOverlayWidget::onCommandButtonClicked);
    commands->addStretch(1);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setChecked(true);
    commands->addWidget(m_stretch);
    grid->addLayout(commands, 0, 0, 1, 2);

    const FilmPictureSliders sliders = FilmPictureSliders::add(grid, this, 90, 1);
    m_opacity = sliders.amount;
    m_scale = sliders.scale;
    m_offsetX = sliders.x;
    m_offsetY = sliders.y;

    m_blend = new BlendModeComboBox(this);
    m_blend->setBlendMode(ColorUtil::Overlay);
    // Lets the popup show all modes without scrolling; the count is read here, so the box must be
    // filled by now.
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), this), 5, 0);
    grid->addWidget(m_blend, 5, 1);
    m_reverseOrder = new QCheckBox(tr("filteroption/reverseorder"), this);
    grid->addWidget(m_reverseOrder, 6, 1);
    layout->addLayout(grid);
    // The connections are made below, so nothing has set the offsets' state yet.
    updateOffsetEnabled();

    for (CoSliderBox* box : {m_opacity, m_scale, m_offsetX, m_offsetY})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmOverlayWidget::onValueChanged);
    // Qt 5 also has a QString overload of this signal, so the int one must be named.
    connect(m_blend, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditorFilmOverlayWidget::onValueChanged);
    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmOverlayWidget::onValueChanged);
    connect(m_reverseOrder, &QCheckBox::clicked, this, &EditorFilmOverlayWidget::onValueChanged);
    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmOverlayWidget::onFileSelected);
}

QString EditorFilmOverlayWidget::filterTitle() const
{
    return tr("filter/overlays");
}

ActionProperty EditorFilmOverlayWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

bool EditorFilmOverlayWidget::acceptsProperty(const ActionProperty& property) const
{
    // The old photo and nature pages send "Overlay" layers too, under a "tab" of their own.
    if (property.value(QStringLiteral("mode")).toString() != QLatin1String("Overlay"))
        return false;
    // A layer under some other tab is still accepted if its picture lies in this folder.
    return property.value(QStringLiteral("tab")).toString() == QLatin1String("Overlay")
           || property.value(QStringLiteral("path")).toString().contains(QLatin1String("overlay/overlay"));
}

void EditorFilmOverlayWidget::reset()
{
    {
        // Signals stay blocked until the closing brace; the single request after it replaces one
        // per changed control.
        const ChildSignalBlocker block(this);
        m_opacity->setValue(90);
        m_scale->setValue(100);
        m_offsetX->setValue(0);
        m_offsetY->setValue(0);
        m_blend->setBlendMode(ColorUtil::Overlay);
        m_stretch->setChecked(true);
        m_reverseOrder->setChecked(false);
        // The flips and turns have no control that holds their state, so the matrix itself is put
        // back to identity.
        m_pageTransform = QTransform();
        updateOffsetEnabled();
    }
    requestTask();
}

void EditorFilmOverlayWidget::listOverlayFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* byPrefix)
{
    // The order does not matter here, as loadData() sorts the items of each prefix.
    const QFileInfoList files = QDir(folder).entryInfoList(QStringList{QStringLiteral("*.png"), QStringLiteral("*.jpg")},
                                                           QDir::Files, QDir::NoSort);
    for (const QFileInfo& file : files) {
        CoImageListItem item;
        // Lower case makes the grouping independent of how the file name is written.
        // "Light_a-03.png" gets the name "light_a-03", the title "Light A03" and the prefix
        // "light_a".
        item.name = file.completeBaseName().toLower();
        QString rest = item.name.mid(1);
        rest.replace(QLatin1String("_a-"), QLatin1String(" A"));
        rest.replace(QLatin1String("_b-"), QLatin1String(" B"));
        item.title = item.name.left(1).toUpper() + rest;
        item.filePath = file.filePath();
        // The prefix ends before the first dash; a name without one is its own prefix. The list of
        // a new prefix is created by the [] operator.
        const int dash = item.name.indexOf(QLatin1Char('-'));
        (*byPrefix)[dash < 0 ? item.name : item.name.left(dash)].append(item);
    }
}

void EditorFilmOverlayWidget::loadData()
{
    const QString folder = toResourceUrl(QStringLiteral(":/res/overlay/overlay"));
    const QList<ResourceCategory> categories = loadResourceCategories(folder);
    // Both folders feed one table, so a prefix can hold pictures from each. Pictures whose prefix
    // no category names stay out of the list.
    QHash<QString, QList<CoImageListItem>> byPrefix;
    listOverlayFolder(folder + QStringLiteral("/free"), &byPrefix);
    listOverlayFolder(folder + QStringLiteral("/zud"), &byPrefix);

    QList<CoImageListCategory> lists;
    int colour = 1;
    for (const ResourceCategory& category : categories) {
        CoImageListCategory list;
        for (const QString& prefix : category.prefixes) {
            // The match is exact and the keys are lower case; a prefix without pictures is passed
            // over.
            auto it = byPrefix.find(prefix);
            if (it == byPrefix.end())
                continue;
            QList<CoImageListItem> items = it.value();
            // Sorting within one prefix keeps the category's own order of prefixes, and working on
            // a copy leaves the table intact for another category that names the same prefix.
            std::stable_sort(items.begin(), items.end());
            list.items.append(items);
        }
        // A category that lists nothing still takes its colour, so colours stay tied to positions.
        for (CoImageListItem& item : list.items)
            item.color = groupColor(colour);
        ++colour;
        lists.append(list);
    }
    // Without a category list there is still the none entry to choose.
    if (lists.isEmpty())
        lists.append(CoImageListCategory());
    // Added after the colouring, so the none entry takes no group colour.
    lists.first().items.prepend(FilmAssetListing::noneEntry(tr("none")));

    // Kept because buildProperty() looks up an entry's name by its path.
    m_categories = lists;
    m_list->setItems(m_categories);
}

void EditorFilmOverlayWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    {
        const ChildSignalBlocker block(this);
        m_blend->setMaximumWidth(m_opacity->sliderWidth());
        if (resetSelection)
            m_list->setCurrentFilePath(QString());
        // A property without parameters leaves the sliders, switches and transform as they were on
        // the last visit.
        if (!actionProperty.parameters().isEmpty()) {
            // A missing key gives the control's default instead of 0, so an absent scale becomes
            // 100. A stored number passes through StoredValue::rounded() with the slider's limits.
            const auto number = [&actionProperty](const char* key, int fallback, const CoSliderBox* box) {
                const QVariant value = actionProperty.value(QLatin1String(key));
                return actionProperty.contains(QLatin1String(key))
                               ? StoredValue::rounded(value, int(box->minimum()), int(box->maximum()))
                               : fallback;
            };
            m_pageTransform = FilmTransformCommands::stored(actionProperty.value(QStringLiteral("transform")));
            m_opacity->setValue(number("opacity", 90, m_opacity));
            m_scale->setValue(number("scale", 100, m_scale));
            m_offsetX->setValue(number("offsetx", 0, m_offsetX));
            m_offsetY->setValue(number("offsety", 0, m_offsetY));
            m_blend->setBlendMode(ColorUtil::blendModeFromName(actionProperty.value(QStringLiteral("blend")).toString()));
            m_list->setCurrentFilePath(actionProperty.value(QStringLiteral("path")).toString());
            m_stretch->setChecked(actionProperty.value(QStringLiteral("stretch")).toBool());
            m_reverseOrder->setChecked(actionProperty.value(QStringLiteral("reverseorder")).toBool());
        }
        // Equal indexes make the first preview carry the stored transform. A negative index
        // becomes 0.
        m_lastIndex = m_selectedIndex = std::max(0, m_list->currentIndex());
    }
    // The blocked signals did not reach onValueChanged(), so this is called directly.
    updateOffsetEnabled();
    requestTask();
}

void EditorFilmOverlayWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmOverlayWidget::onCommandButtonClicked()
{
    // One slot serves all the command buttons, which are told apart by their "_cmd" property;
    // without a sender the command is empty.
    const QString command = sender() ? sender()->property("_cmd").toString() : QString();
    // The matrix is changed in place and kept until another entry becomes current, the page is
    // reset or a stored layer is read.
    FilmTransformCommands::apply(command, &m_pageTransform);
    requestTask();
}

void EditorFilmOverlayWidget::onValueChanged()
{
    updateOffsetEnabled();
    requestTask();
}

// Either condition alone leaves the offsets usable: 120 percent stretched, or 100 percent
// unstretched.
void EditorFilmOverlayWidget::updateOffsetEnabled()
{
    // At full size and stretched the picture has no overflow for the offsets to move.
    const bool enabled = !(m_scale->intValue() == 100 && m_stretch->isChecked());
    m_offsetX->setEnabled(enabled);
    m_offsetY->setEnabled(enabled);
}

void EditorFilmOverlayWidget::onFileSelected(QString filePath, bool doubleClick)
{
    // A double click accepts the page as it stands and asks for no new preview.
    if (doubleClick) {
        emit accepted();
        return;
    }
    // The reported file need not be the list's current one. With entry 4 current and entry 7
    // reported, m_selectedIndex is 7 and m_lastIndex stays 4, so runTask() previews entry 7
    // without the transform; once 7 is current, both are 7.
    m_selectedIndex = std::max(0, m_list->indexOf(filePath));
    const int current = m_list->currentIndex();
    if (current != m_lastIndex) {
        m_lastIndex = current;
        // Flips belong to the picture they were made on, so a newly chosen one starts without
        // them.
        m_pageTransform = QTransform();
    }
    requestTask();
}

ActionProperty EditorFilmOverlayWidget::buildProperty(bool withTransform) const
{
    // The list reports paths; the layer is named by the entry's name, not its caption.
    const QString path = m_list->activeFilePath();
    QString name;
    // The first match wins, so a picture listed under two categories is looked up once; with no
    // match the name stays empty.
    for (const CoImageListCategory& list : m_categories) {
        const auto it = std::find_if(list.items.cbegin(), list.items.cend(),
                                     [&path](const CoImageListItem& item) { return item.filePath == path; });
        if (it != list.items.cend()) {
            name = it->name;
            break;
        }
    }
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), QStringLiteral("Overlay"));
    parameters.insert(QStringLiteral("tab"), QStringLiteral("Overlay"));
    parameters.insert(QStringLiteral("name"), name);
    // An identity matrix is stored when the transform is left out, so the layer has the same keys
    // either way.
    parameters.insert(QStringLiteral("transform"), withTransform ? m_pageTransform : QTransform());
    parameters.insert(QStringLiteral("opacity"), m_opacity->value());
    parameters.insert(QStringLiteral("scale"), m_scale->value());
    parameters.insert(QStringLiteral("offsetx"), m_offsetX->value());
    parameters.insert(QStringLiteral("offsety"), m_offsetY->value());
    // Stored by name and not by index, which is how enter() reads it back through
    // blendModeFromName().
    parameters.insert(QStringLiteral("blend"), ColorUtil::blendModeName(ColorUtil::blendModeAt(m_blend->currentIndex())));
    parameters.insert(QStringLiteral("path"), path);
    parameters.insert(QStringLiteral("stretch"), m_stretch->isChecked());
    parameters.insert(QStringLiteral("reverseorder"), m_reverseOrder->isChecked());
    ActionProperty property(QStringLiteral("Overlay"), parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + name);
    return property;
}

void EditorFilmOverlayWidget::runTask()
{
    submit(m_worker, sourceImage(), buildProperty(m_selectedIndex == m_lastIndex));
}

void EditorFilmOverlayWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    if (actionProperty.name() != QLatin1String("Overlay"))
        return;
    // The name travels with the layer through the worker, so it fits this image even if the
    // selection has moved on since.
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
}
