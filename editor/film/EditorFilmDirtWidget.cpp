/*
 * Lets the user lay a dirt picture over the photo, and turns the state of the controls into the
 * parameters of a "Dirt" layer. loadData() fills the list, enter() puts the values of a stored
 * layer into the controls, and a later change reaches onValueChanged(), which asks for a new run.
 * runTask() then submits what buildProperty() reads from the controls, and the result comes back
 * through onProcessFinished(). The black flag is shared with the list entries by address, so code
 * that changes it must also repaint the list.
 */
#include "editor/film/EditorFilmDirtWidget.h"

#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pageparts/EditorFilmDirtItemDelegate.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/StoredValue.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString DirtName = QStringLiteral("Dirt");

} // namespace

EditorFilmDirtWidget::EditorFilmDirtWidget(QWidget* parent)
    : EditorFilmPicturePage(parent, new EditorFilmDirtItemDelegate)
{
    QVBoxLayout* layout = pageLayout();

    auto* grid = new QGridLayout;
    grid->setContentsMargins(gridMargins());
    addPictureControls(grid, 80, true, 3);
    for (CoSliderBox* box : {m_amount, m_scale, m_x, m_y})
        connect(box, &CoSliderBox::valueChanged, this, &EditorFilmDirtWidget::onValueChanged);

    m_colors = new QButtonGroup(this);
    const struct {
        const char* key;
        int id;
    } colors[] = {{QT_TR_NOOP("color/white"), White}, {QT_TR_NOOP("color/gray"), Gray}, {QT_TR_NOOP("color/black"), Black}};
    // The ids 1 to 3 double as positions: white, gray and black take columns 0 to 2 of row 5, and
    // the shadow box follows in column 3.
    for (const auto& c : colors) {
        auto* button = new QRadioButton(tr(c.key), this);
        m_colors->addButton(button, c.id);
        grid->addWidget(button, 5, c.id - 1);
    }
    m_colors->button(Gray)->setChecked(true);
    // buttonClicked comes from a click and not from setChecked(), so enter() and reset() can set
    // the colour without running the slot. They have to update the black flag themselves.
    connect(m_colors, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorFilmDirtWidget::onValueChanged);
    m_shadow = new QCheckBox(tr("filteroption/shadow"), this);
    grid->addWidget(m_shadow, 5, 3, Qt::AlignRight);
    connect(m_stretch, &QCheckBox::clicked, this, &EditorFilmDirtWidget::onValueChanged);
    connect(m_shadow, &QCheckBox::clicked, this, &EditorFilmDirtWidget::onValueChanged);
    layout->addLayout(grid, 0);

    connect(m_list, &CoImageListWidget::fileSelected, this, &EditorFilmDirtWidget::onFileSelected);
    setImmediate(true);
}

QString EditorFilmDirtWidget::filterTitle() const
{
    return tr("filter/dirtscratches.short");
}

// Gives an empty property while no picture is chosen, unless the caller forces one. The transform
// is included here, whereas a preview may go without it.
ActionProperty EditorFilmDirtWidget::actionProperty(bool force)
{
    if (m_list->currentFilePath().isEmpty() && !force)
        return ActionProperty();
    return buildProperty(true);
}

bool EditorFilmDirtWidget::acceptsProperty(const ActionProperty& property) const
{
    return property.value(QStringLiteral("mode")).toString() == DirtName;
}

// Wraps the address of the flag, not its value. The entries see a change of colour without being
// listed again, but they must not be used after the page is gone.
QVariant EditorFilmDirtWidget::blackFlag()
{
    return QVariant::fromValue(static_cast<void*>(&m_blackSelected));
}

void EditorFilmDirtWidget::listDirtFolder(const QString& folder, FilmAssetListing::ItemsByGroup* itemsByGroup)
{
    // The title lambda yields an empty string for a name of four characters or fewer.
    FilmAssetListing::listFolder(
        folder, {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, [](const QString& name) { return name.mid(4); },
        blackFlag(), itemsByGroup);
}

void EditorFilmDirtWidget::loadData()
{
    m_list->setItems(FilmAssetListing::listAssets(
        QStringLiteral(":/res/overlay/dirt"),
        [this](const QString& folder, FilmAssetListing::ItemsByGroup* items) { listDirtFolder(folder, items); },
        tr("none"), blackFlag()));
}

// Nothing is left to do here, since loadData() hands the list its items itself.
void EditorFilmDirtWidget::onDataLoaded() {}

void EditorFilmDirtWidget::enter(ActionProperty actionProperty, bool resetSelection)
{
    EditorFilmWidget::enter(actionProperty, resetSelection);
    // The setters below would otherwise ask for a run one by one; a single request follows once
    // the controls agree with each other.
    blockChildSignals(this, true);
    if (resetSelection)
        m_list->setCurrentFilePath(QString());
    const QVariantMap& parameters = actionProperty.parameters();
    if (!parameters.isEmpty()) {
        readPictureValues(parameters, 0);
        m_shadow->setChecked(parameters.value(QStringLiteral("shadow")).toBool());
        const int type = StoredValue::integer(parameters, "type", 0, -1, 4);
        m_blackSelected = type == Black;
        // Only the ids 1 to 3 have a button. For another number button() returns null and the
        // radio buttons stay as they are.
        if (QAbstractButton* button = m_colors->button(type))
            button->setChecked(true);
        // The flag was set without going through onValueChanged(), so the thumbnails have to be
        // repainted from here.
        m_list->listWidget()->update();
    }
    rememberCurrentEntry();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

void EditorFilmDirtWidget::leave()
{
    EditorFilmWidget::leave();
}

void EditorFilmDirtWidget::reset()
{
    blockChildSignals(this, true);
    resetPictureValues();
    m_colors->button(Gray)->setChecked(true);
    m_blackSelected = false;
    m_shadow->setChecked(false);
    m_list->listWidget()->update();
    blockChildSignals(this, false);
    requestTask();
    updateOffsetEnabled();
}

// Tells by sender() which control changed, so it depends on being called through a signal. A
// colour click brings back the amount remembered for that colour: with the initial values, black
// moves the slider to 40, and white or gray moves it back to 80. A move of the amount slider is
// stored under the colour in force.
void EditorFilmDirtWidget::onValueChanged()
{
    if (sender() == m_colors) {
        m_blackSelected = m_colors->checkedId() == Black;
        // Without the blocker setValue() would enter this slot again as a slider move and ask for
        // a second run. The flag is set first because it decides which amount is fetched.
        const QSignalBlocker blocker(m_amount);
        m_amount->setValue(m_blackSelected ? m_blackAmount : m_lightAmount);
        // The thumbnails follow the black flag.
        m_list->listWidget()->update();
    } else if (sender() == m_amount) {
        (m_blackSelected ? m_blackAmount : m_lightAmount) = m_amount->intValue();
    }
    requestTask();
    updateOffsetEnabled();
}

// Reads the controls as they stand, for previews and for the final layer alike; only the transform
// is up to the caller.
ActionProperty EditorFilmDirtWidget::buildProperty(bool withTransform) const
{
    const QString title = m_list->activeItemName();
    QVariantMap parameters;
    parameters.insert(QStringLiteral("mode"), DirtName);
    parameters.insert(QStringLiteral("name"), title);
    insertPictureValues(&parameters, withTransform);
    parameters.insert(QStringLiteral("type"), m_colors->checkedId());
    parameters.insert(QStringLiteral("shadow"), m_shadow->isChecked());
    ActionProperty property(DirtName, parameters);
    property.stamp();
    property.setText(filterTitle() + QStringLiteral(" > ") + title);
    return property;
}

void EditorFilmDirtWidget::runTask()
{
    // The flips and turns go into the preview only if previewsCurrentEntry() says that it shows
    // the current entry.
    submit(m_worker, sourceImage(), buildProperty(previewsCurrentEntry()));
}

void EditorFilmDirtWidget::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(filterResult)
    showPreview(image, actionProperty, DirtName);
}
