/*
 * Holds the control state shared by pages that lay a picture over the photo, and converts it to
 * and from a layer's parameters. Button clicks and list selections end in requestTask, and a
 * finished image comes back through showPreview. Two list indices, made equal by
 * rememberCurrentEntry and able to part in onFileSelected, decide whether the kept turns belong to
 * the previewed entry. addPictureControls has to run before values are read or set, because it
 * creates the sliders and the stretch box.
 */
#include "editor/film/EditorFilmPicturePage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/film/FilmPictureSliders.h"
#include "editor/film/FilmTransformCommands.h"
#include "editor/filter/StoredValue.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>

EditorFilmPicturePage::EditorFilmPicturePage(QWidget* parent, CoImageListFileItemDelegate* delegate)
    : EditorFilmListPage(parent, delegate)
{
}

void EditorFilmPicturePage::addPictureControls(QGridLayout* grid, int amount, bool stretch, int columnSpan)
{
    m_startAmount = amount;
    m_startStretch = stretch;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(3);
    for (CoIconButton* button : FilmTransformCommands::addButtons(row, this))
        connect(button, &CoIconButton::clicked, this, &EditorFilmPicturePage::onCommandButtonClicked);
    row->addStretch(1);
    m_stretch = new QCheckBox(tr("filter/stretch"), this);
    m_stretch->setChecked(stretch);
    row->addWidget(m_stretch);
    grid->addLayout(row, 0, 0, 1, columnSpan + 1);

    const FilmPictureSliders sliders = FilmPictureSliders::add(grid, this, amount, columnSpan);
    m_amount = sliders.amount;
    m_scale = sliders.scale;
    m_x = sliders.x;
    m_y = sliders.y;
}

// Scale 100 with stretch off, or scale 101 with it on, leaves both offsets enabled. Disabling
// keeps their values, and insertPictureValues still writes them.
void EditorFilmPicturePage::updateOffsetEnabled()
{
    const bool on = !(m_scale->intValue() == 100 && m_stretch->isChecked());
    m_x->setEnabled(on);
    m_y->setEnabled(on);
}

void EditorFilmPicturePage::readPictureValues(const QVariantMap& parameters, int amountFallback)
{
    m_transform = FilmTransformCommands::stored(parameters.value(QStringLiteral("transform")));
    m_amount->setValue(StoredValue::integer(parameters, "opacity", amountFallback, 0, 100));
    m_scale->setValue(StoredValue::integer(parameters, "scale", 100, 100, 200));
    m_x->setValue(StoredValue::integer(parameters, "offsetx", 0, -50, 50));
    m_y->setValue(StoredValue::integer(parameters, "offsety", 0, -50, 50));
    m_list->setCurrentFilePath(parameters.value(QStringLiteral("path")).toString());
    // A layer without this key loads as unstretched, whatever the page started with, since an
    // invalid QVariant converts to false.
    m_stretch->setChecked(parameters.value(QStringLiteral("stretch")).toBool());
}

// Leaves the list selection and both indices alone: the same picture stays chosen and only its
// placement goes back.
void EditorFilmPicturePage::resetPictureValues()
{
    m_amount->setValue(m_startAmount);
    m_scale->setValue(100);
    m_x->setValue(0);
    m_y->setValue(0);
    m_stretch->setChecked(m_startStretch);
    m_transform = QTransform();
}

void EditorFilmPicturePage::insertPictureValues(QVariantMap* parameters, bool withTransform) const
{
    // An identity transform is written rather than no key, so the map has the same keys either
    // way.
    parameters->insert(QStringLiteral("transform"), QVariant::fromValue(withTransform ? m_transform : QTransform()));
    parameters->insert(QStringLiteral("opacity"), double(m_amount->intValue()));
    parameters->insert(QStringLiteral("scale"), double(m_scale->intValue()));
    parameters->insert(QStringLiteral("offsetx"), double(m_x->intValue()));
    parameters->insert(QStringLiteral("offsety"), double(m_y->intValue()));
    parameters->insert(QStringLiteral("path"), m_list->activeFilePath());
    parameters->insert(QStringLiteral("stretch"), m_stretch->isChecked());
}

void EditorFilmPicturePage::rememberCurrentEntry()
{
    m_lastCurrentIndex = m_selectedIndex = m_list->currentIndex();
}

void EditorFilmPicturePage::onCommandButtonClicked()
{
    FilmTransformCommands::apply(sender() ? sender()->property("_cmd").toString() : QString(), &m_transform);
    requestTask();
}

void EditorFilmPicturePage::onFileSelected(QString filePath, bool doubleClick)
{
    // Accepting returns before the indices and the transform are touched, so the kept turns
    // survive the double click.
    if (doubleClick) {
        emit accepted();
        return;
    }
    // With entry 3 current and kept, previewing entry 5 sets only m_selectedIndex to 5, so the
    // turns stay stored for 3. Once 5 becomes current, the kept index follows and the turns are
    // cleared.
    m_selectedIndex = m_list->indexOf(filePath);
    if (m_list->currentIndex() != m_lastCurrentIndex) {
        m_lastCurrentIndex = m_list->currentIndex();
        m_transform = QTransform();
    }
    requestTask();
}

bool EditorFilmPicturePage::showPreview(const QImage& image, const ActionProperty& actionProperty,
                                        const QString& name)
{
    // Another page's result must not end this page's task, so finishTask is reached only after the
    // name matches.
    if (actionProperty.name() != name)
        return false;
    emitPreviewImage(image, actionProperty.value(QStringLiteral("name")).toString());
    finishTask();
    return true;
}
