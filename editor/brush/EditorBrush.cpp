/*
 * Supplies neutral defaults for a tool's virtual functions, together with settings storage and
 * helpers for its option page. Settings travel as one map through loadSettings and saveSettings,
 * under a key made from typeName(). Each "more" row is a button and a label at the same index of
 * two lists, and toggling it reaches the subclass through moreOptionsToggled.
 */
#include "editor/brush/EditorBrush.h"

#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterWorkerController.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QMetaObject>

#include <cmath>

EditorBrush::EditorBrush() = default;

EditorBrush::~EditorBrush() = default;

QString EditorBrush::toolIconName() const
{
    return QString();
}

void EditorBrush::saveSettings(QVariantMap&) {}

void EditorBrush::loadSettings(const QVariantMap&) {}

int EditorBrush::initialMode() const
{
    return 0;
}

QString EditorBrush::extraModeIconName() const
{
    return QStringLiteral("editor_brush_bucket");
}

int EditorBrush::opacity() const
{
    return 100;
}

bool EditorBrush::opacityAdaptive() const
{
    return false;
}

QSize EditorBrush::blockSize(const QSize&) const
{
    return QSize(0, 0);
}

QWidget* EditorBrush::createOptionsWidget(QWidget*)
{
    return nullptr;
}

void EditorBrush::activate() {}

void EditorBrush::init(const QImage&, QImage*) {}

bool EditorBrush::setBrushSize(int)
{
    return false;
}

bool EditorBrush::setHardness(int)
{
    return false;
}

QVariantMap EditorBrush::parameters() const
{
    QVariantMap map;
    map.insert(QStringLiteral("opacity"), opacity());
    map.insert(QStringLiteral("opacityAdaptive"), opacityAdaptive());
    return map;
}

QImage EditorBrush::process(const QImage& source, const QRect& rect, const QVariantMap&, int, int)
{
    // A tool without an override shows the source unchanged. The copy has rect's size, as callers
    // expect, and QImage::copy leaves zero pixels where rect reaches beyond the source.
    return source.copy(rect);
}

QVariant EditorBrush::command(int, const QVariant&)
{
    return QVariant();
}

void EditorBrush::moreOptionsToggled(int, bool) {}

void EditorBrush::setSourceOffset(const QPoint&) {}

bool EditorBrush::joinsAppliedStrokes() const
{
    return false;
}

QString EditorBrush::settingsKey() const
{
    return QStringLiteral("Editor/Brush.") + typeName();
}

void EditorBrush::readSettings()
{
    // The fallback is an empty map, so loadSettings has to cope with missing keys.
    loadSettings(CoConfigStore::mapValue(settingsKey(), QVariantMap()));
}

void EditorBrush::writeSettings()
{
    // Starting empty means that a key from an earlier save is not carried over unless saveSettings
    // writes it again.
    QVariantMap map;
    saveSettings(map);
    CoConfigStore::setMapValue(settingsKey(), map);
}

int EditorBrush::storedNumber(const QVariant& value, int minimum, int maximum, int fallback, bool clamp)
{
    bool ok = false;
    const double d = value.isValid() ? value.toDouble(&ok) : 0.0;
    // An invalid value leaves ok false, and the text "nan" converts but is not finite; both give
    // the fallback, whatever clamp says.
    if (!ok || !std::isfinite(d))
        return fallback;
    // The range is tested before rounding: with 1..100, a stored 100.4 is outside and gives 100
    // with clamp on, the fallback with it off. Inside the range 41.5 becomes 42.
    if (d < minimum || d > maximum) {
        if (!clamp)
            return fallback;
        return d < minimum ? minimum : maximum;
    }
    return int(std::lround(d));
}

CoSliderBox* EditorBrush::addOptionSlider(QBoxLayout* layout, const QString& title, int minimum, int maximum,
                                          int value)
{
    // With no layout the box has no parent, and the caller must take ownership of it.
    auto* box = new CoSliderBox(false, layout ? layout->parentWidget() : nullptr);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(title);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setTracking(false);
    if (layout)
        layout->addWidget(box);
    return box;
}

int EditorBrush::addMoreButton(QBoxLayout* layout)
{
    if (!layout)
        return -1;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    layout->addLayout(row);
    auto* expand = new CoIconButton(QStringLiteral("common_expand"));
    expand->setCheckable(true);
    expand->setProperty("_style", QStringLiteral("minIcon"));
    row->addWidget(expand);
    auto* label = new CoIconButton;
    label->setProperty("_fontSize", QStringLiteral("small"));
    label->setProperty("_style", QStringLiteral("minIcon"));
    label->setText(tr("more"));
    row->addWidget(label);
    row->addStretch(1);
    // The label only passes its click on, so the expand button alone holds the open state and the
    // slot runs once per toggle, whichever of the two was clicked.
    connect(label, &CoIconButton::clicked, expand, &CoIconButton::toggle);
    connect(expand, &CoIconButton::toggled, this, &EditorBrush::_onMoreButtonToggled);
    m_moreButtons.append(expand);
    m_moreLabels.append(label);
    // This index, 0 for the first row, is the one moreOptionsToggled later receives.
    return m_moreButtons.size() - 1;
}

void EditorBrush::emitProgressChanged(int progress)
{
    // The controller is not owned here and is null until setController is called; progress
    // reported before that is dropped.
    if (m_controller)
        m_controller->emitProgressChanged(progress);
}

void EditorBrush::_onMoreButtonToggled(bool on)
{
    // Called directly, outside any signal, the slot has no sender(); the index is then -1 and
    // nothing changes.
    auto* button = qobject_cast<CoIconButton*>(sender());
    const int index = button ? m_moreButtons.indexOf(button) : -1;
    if (index < 0 || index >= m_moreLabels.size())
        return;
    m_moreLabels.at(index)->setText(on ? tr("less") : tr("more"));
    moreOptionsToggled(index, on);
}
