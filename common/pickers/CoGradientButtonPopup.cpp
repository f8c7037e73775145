/*
 * Edits a working copy of a gradient through a grid of controls. setGradient() stores the copy and
 * the opening value, and refresh() writes the copy into the controls. In the other direction each
 * control's slot changes the copy and calls report(), which emits only with tracking; onClosed()
 * sends the final word. The m_updating flag is set during refresh() so that the value slots ignore
 * signals caused by the code itself. Several slots tell their controls apart by sender(), so they
 * work only when called through a connection.
 */
#include "common/pickers/CoGradientButtonPopup.h"

#include "common/pickers/CoColorButton.h"
#include "common/pickers/CoGradientCurveButton.h"
#include "common/pickers/CoGradientFavoritesPopup.h"
#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/IconTools.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

namespace CoGradientButtonPrivate {

namespace {

// Dynamic property holding a control's kind number; the constructor writes it and
// onGradientButtonClicked() reads it.
const char* const TypeProperty = "_gradientType";

CoSliderBox* makeSlider(QWidget* parent)
{
    return new CoSliderBox(false, parent);
}

CoIconButton* makeFavoritesButton(QWidget* parent)
{
    auto* button = new CoIconButton(QStringLiteral("editor_favorite"), parent);
    button->setToolTip(Popup::tr("favorites/favorites"));
    button->setProperty("_style", QStringLiteral("minIcon"));
    return button;
}

} // namespace

// Builds and connects the controls but gives them no gradient; setGradient() does that and should
// come before the popup is shown.
Popup::Popup(QWidget* parent)
    : CoPopup(parent, Qt::Popup)
{
    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(6);
    grid->setColumnMinimumWidth(0, 40);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(4, 3);

    m_typeGroup = new QButtonGroup(this);
    m_duoRadio = new QRadioButton(content);
    m_monoRadio = new QRadioButton(content);
    m_polyRadio = new QRadioButton(content);
    // The button ids are the type numbers stored in the gradient: 0 duo, 1 mono, 2 poly. The
    // favourites popup and the kind list below use the same numbers.
    m_typeGroup->addButton(m_duoRadio, 0);
    m_typeGroup->addButton(m_monoRadio, 1);
    m_typeGroup->addButton(m_polyRadio, 2);

    m_styleButton = new CoGradientStyleButton(content);
    grid->addWidget(m_styleButton, 1, 1, 1, 4, Qt::AlignLeft);

    m_polyButton = new CoGradientPolyButton(QStringLiteral(":/res/object/grd/poly"), QString(), content);
    m_polyFavoritesButton = makeFavoritesButton(content);
    grid->addWidget(m_polyRadio, 2, 0, Qt::AlignRight);
    grid->addWidget(m_polyButton, 2, 1, 1, 2);
    grid->addWidget(m_polyFavoritesButton, 2, 3, Qt::AlignLeft);

    m_duoColor0Button = new CoColorButton(content);
    m_duoColor1Button = new CoColorButton(content);
    for (CoColorButton* button : {m_duoColor0Button, m_duoColor1Button}) {
        // The two duo colours may be translucent, while the mono colour below has its alpha turned
        // off.
        button->setAlphaEnabled(true);
        button->setTracking(true);
    }
    m_duoFavoritesButton = makeFavoritesButton(content);
    m_curveButton = new CoGradientCurveButton(content);
    m_curveButton->setHoverPreview(true);
    m_curveButton->setProperty("_style", QStringLiteral("minIcon"));
    grid->addWidget(m_duoRadio, 3, 0, Qt::AlignRight);
    grid->addWidget(m_duoColor0Button, 3, 1);
    grid->addWidget(m_duoColor1Button, 3, 2);
    grid->addWidget(m_duoFavoritesButton, 3, 3, Qt::AlignLeft);
    grid->addWidget(m_curveButton, 3, 4);

    m_monoColorButton = new CoColorButton(content);
    m_monoColorButton->setAlphaEnabled(false);
    m_monoColorButton->setTracking(true);
    m_monoPresetButton = new CoGradientPolyButton(QStringLiteral(":/res/object/grd/mono"), QString(), content);
    m_monoPresetButton->setEditable(false);
    grid->addWidget(m_monoRadio, 4, 0, Qt::AlignRight);
    grid->addWidget(m_monoColorButton, 4, 1, 1, 2);
    grid->addWidget(m_monoPresetButton, 4, 4);

    m_reverseCheck = new QCheckBox(tr("filteroption/reverse"), content);
    grid->addWidget(m_reverseCheck, 5, 1, 1, 4, Qt::AlignLeft);

    m_angleLabel = new QLabel(tr("rotate/rotate") + QStringLiteral(" (\u00b0)"), content);
    m_angleSlider = makeSlider(content);
    // The limits match what shownAngle() returns, so a stored angle of 200 still has a place here,
    // at -160.
    m_angleSlider->setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
    grid->addWidget(m_angleLabel, 6, 0);
    grid->addWidget(m_angleSlider, 6, 1, 1, 4);

    m_hueSlider = makeSlider(content);
    m_hueSlider->setRange(-180, {-135, -90, -45, 0, 45, 90, 135}, 180);
    grid->addWidget(new QLabel(tr("color/hue"), content), 7, 0);
    grid->addWidget(m_hueSlider, 7, 1, 1, 4);

    m_saturationSlider = makeSlider(content);
    m_saturationSlider->setRange(-100, 0, 100);
    grid->addWidget(new QLabel(tr("color/saturation"), content), 8, 0);
    grid->addWidget(m_saturationSlider, 8, 1, 1, 4);

    m_scaleSlider = makeSlider(content);
    m_scaleSlider->setRange(10, {50, 100, 150}, 200);
    grid->addWidget(new QLabel(tr("scale") + QStringLiteral(" (%)"), content), 9, 0);
    grid->addWidget(m_scaleSlider, 9, 1, 1, 4);

    m_offsetXLabel = new QLabel(tr("X (%)"), content);
    m_offsetXSlider = makeSlider(content);
    m_offsetXSlider->setRange(-50, 0, 50);
    grid->addWidget(m_offsetXLabel, 10, 0);
    grid->addWidget(m_offsetXSlider, 10, 1, 1, 4);

    m_offsetYSlider = makeSlider(content);
    m_offsetYSlider->setRange(-50, 0, 50);
    grid->addWidget(new QLabel(tr("Y (%)"), content), 11, 0);
    grid->addWidget(m_offsetYSlider, 11, 1, 1, 4);

    CoSliderBox::alignSpinBoxWidths(
        {m_angleSlider, m_hueSlider, m_saturationSlider, m_scaleSlider, m_offsetXSlider, m_offsetYSlider});

    m_buttonBox = new QDialogButtonBox(content);
    m_buttonBox->setObjectName(QStringLiteral("bottom"));
    auto* ok = new CoIconButton(m_buttonBox);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setText(tr("ok"));
    auto* cancel = new CoIconButton(m_buttonBox);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setText(tr("cancel"));
    m_restoreButton = new CoIconButton(m_buttonBox);
    m_restoreButton->setObjectName(QStringLiteral("restore"));
    m_restoreButton->setText(tr("restoredefaults.short"));
    m_buttonBox->addButton(ok, QDialogButtonBox::AcceptRole);
    m_buttonBox->addButton(cancel, QDialogButtonBox::RejectRole);
    m_buttonBox->addButton(m_restoreButton, QDialogButtonBox::ResetRole);
    grid->addWidget(m_buttonBox, 12, 0, 1, 5);

    // Kind of each kind-specific control; its click switches the kind before its own signal.
    const QList<QPair<QWidget*, int>> kinds = {
        {m_duoColor0Button, 0}, {m_duoColor1Button, 0}, {m_duoFavoritesButton, 0}, {m_curveButton, 0},
        {m_monoColorButton, 1}, {m_monoPresetButton, 1}, {m_polyButton, 2}, {m_polyFavoritesButton, 2}};
    // Qt runs slots in the order they were connected, so this loop must stay ahead of the
    // favourites connections below: a click on a favourites button then sets the kind before its
    // popup opens. The cast is unchecked, so an entry added to the list must be a QAbstractButton.
    for (const auto& entry : kinds) {
        entry.first->setProperty(TypeProperty, entry.second);
        connect(static_cast<QAbstractButton*>(entry.first), &QAbstractButton::clicked, this,
                &Popup::onGradientButtonClicked);
    }

    // idClicked comes from user clicks and not from setChecked(), so checkTypeRadio() can move the
    // mark without coming back here.
    connect(m_typeGroup, &QButtonGroup::idClicked, this, &Popup::onGradientTypeChanged);
    connect(m_styleButton, &CoGradientStyleButton::styleChanged, this, &Popup::onGradientStyleChanged);
    for (CoColorButton* button : {m_duoColor0Button, m_duoColor1Button, m_monoColorButton}) {
        connect(button, &CoColorButton::colorChanged, this, &Popup::onColorChanged);
        connect(button, &CoColorButton::pickerStarted, this, &Popup::onColorPickerStarted);
        connect(button, &CoColorButton::pickerFinished, this, &Popup::onColorPickerFinished);
    }
    for (CoGradientPolyButton* button : {m_monoPresetButton, m_polyButton}) {
        connect(button, &CoGradientPolyButton::pickerStarted, this, &Popup::onColorPickerStarted);
        connect(button, &CoGradientPolyButton::pickerFinished, this, &Popup::onColorPickerFinished);
        connect(button, &CoGradientPolyButton::valueChanged, this, &Popup::onGradientValueChanged);
    }
    connect(m_curveButton, &CoGradientCurveButton::changed, this, &Popup::onGradientDuoCurveChanged);
    connect(m_duoFavoritesButton, &CoIconButton::clicked, this, &Popup::onGradientFavoritesClicked);
    connect(m_polyFavoritesButton, &CoIconButton::clicked, this, &Popup::onGradientFavoritesClicked);
    // clicked, unlike toggled, is not emitted when refresh() sets the box.
    connect(m_reverseCheck, &QCheckBox::clicked, this, &Popup::onGradientReverseChanged);
    for (CoSliderBox* slider :
         {m_angleSlider, m_hueSlider, m_saturationSlider, m_scaleSlider, m_offsetXSlider, m_offsetYSlider})
        connect(slider, &CoSliderBox::valueChanged, this, &Popup::onSliderChanged);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &CoPopup::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &CoPopup::reject);
    // The box emits neither accepted nor rejected for a button with the reset role, so Restore has
    // its own connection and does not close the popup.
    connect(m_restoreButton, &CoIconButton::clicked, this, &Popup::onRestoreButtonClicked);
    // Reporting on closed rather than on OK covers the other ways of closing as well; onClosed()
    // tells them apart by the result.
    connect(this, &CoPopup::closed, this, &Popup::onClosed);

    for (CoGradientPolyButton* button : {m_monoPresetButton, m_polyButton}) {
        button->setTracking(true);
        button->loadPresets();
    }
    setCloseButtonVisible(false);
    setContentWidget(content);
}

Popup::~Popup() = default;

// The C++ remainder keeps the sign of the angle, so it lies within -359..359 and one turn at most
// brings it into range. -200 becomes 160, and 540 leaves 180, which stays. Both -180 and 180 are
// kept as they are.
int Popup::shownAngle(int angle)
{
    // Every stored angle maps into the slider's range: 200 shows -160 and 360 shows 0.
    int a = angle % 360;
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    return a;
}

void Popup::setGradient(const CoGradientData& gradient)
{
    // The opening value changes nowhere else, so a second call also moves the point that Cancel
    // returns to.
    m_current = m_initial = gradient;
    refresh();
}

void Popup::setAngleEnabled(bool on)
{
    m_angleEnabled = on;
    // Whether the angle controls are enabled depends on both this flag and the style, so it is
    // worked out again.
    updateStyleControls(m_current.style());
}

void Popup::setStyleEnabled(int style, bool on)
{
    m_styleButton->setStyleEnabled(style, on);
}

// Called by the edit slots after they change m_current. Without tracking it does nothing, and the
// edits wait in m_current until onClosed().
void Popup::report()
{
    if (m_tracking)
        emit gradientChanged(m_current);
}

// Marks the radio button of a kind; a type with no button marks duo, while the stored type stays
// as it is.
void Popup::checkTypeRadio(int type)
{
    QAbstractButton* radio = m_typeGroup->button(type);
    (radio ? radio : m_duoRadio)->setChecked(true);
}

void Popup::updateStyleControls(int style)
{
    // Style 1 turns the angle off even when the owner allows it.
    const bool angle = m_angleEnabled && style != 1;
    m_angleSlider->setEnabled(angle);
    m_angleLabel->setEnabled(angle);
    // The X offset is open for styles 1 and 2 of the four; the Y offset and the scale stay enabled
    // for all.
    const bool offsetX = style != 0 && style != 3;
    m_offsetXSlider->setEnabled(offsetX);
    m_offsetXLabel->setEnabled(offsetX);
}

// Copies the whole working copy into the controls and works out which of them are enabled. It does
// not change m_current and does not report, so callers call report() themselves.
void Popup::refresh()
{
    // Setting a slider can emit valueChanged; without the flag, onSliderChanged() would write the
    // shown value back and call refresh() again from inside this one.
    m_updating = true;
    const CoGradientData data = m_current;
    checkTypeRadio(data.type());
    m_duoColor0Button->setColor(data.duoColor0());
    m_duoColor1Button->setColor(data.duoColor1());
    m_curveButton->setPath(data.duoCurve());
    m_monoColorButton->setColor(data.monoColor());
    QGradient color;
    QGradient opacity;
    data.monoGradients(&color, &opacity);
    m_monoPresetButton->setGradient(color, opacity);
    m_monoPresetButton->setTintColor(data.monoColor());
    m_styleButton->setStyle(data.style());
    // The same two gradients are filled again, so the mono button must have been given its pair
    // before this call.
    data.polyGradients(&color, &opacity);
    m_polyButton->setGradient(color, opacity);

    // The turned angle is for display: a stored 200 stays 200 in m_current while the slider shows
    // -160, until the user moves that slider.
    const int a = shownAngle(data.angle());
    m_angleSlider->setValue(a);
    m_scaleSlider->setValue(data.scale());
    m_offsetXSlider->setValue(data.offsetX());
    m_offsetYSlider->setValue(data.offsetY());
    m_hueSlider->setValue(data.hue());
    m_saturationSlider->setValue(data.saturation());
    m_reverseCheck->setChecked(data.isReversed());

    updateStyleControls(data.style());
    // Restore is enabled when one of the values it resets differs from its default. The shown
    // angle is compared, so a stored 360 counts as 0. Kind, colours and style play no part, and
    // Restore leaves them alone.
    m_restoreButton->setEnabled(a != 0 || data.hue() != 0 || data.saturation() != 0 || data.scale() != 100
                                || data.offsetX() != 0 || data.offsetY() != 0 || data.isReversed());
    m_updating = false;
}

// Sends the last report. A non-zero result gives the working copy, even if tracking has already
// sent it. A result of 0 means cancelled: with tracking the opening value goes out to undo the
// earlier reports, and without it nothing was sent, so nothing has to be undone.
void Popup::onClosed()
{
    const int r = result();
    if (r != 0)
        emit gradientChanged(m_current);
    else if (m_tracking)
        emit gradientChanged(m_initial);
}

void Popup::onGradientTypeChanged(int type)
{
    if (m_updating)
        return;
    m_current.setType(type);
    report();
}

// Makes the kind of the clicked control current, so that using a duo colour, for example, also
// selects duo. It reports on each click, even when the kind was already the current one.
void Popup::onGradientButtonClicked()
{
    if (m_updating || !sender())
        return;
    bool ok = false;
    const int type = sender()->property(TypeProperty).toInt(&ok);
    // A sender without the kind property gives an invalid value, toInt() clears ok, and the type
    // is left alone.
    if (!ok)
        return;
    m_current.setType(type);
    report();
    // Checking the radio in code emits no idClicked, so the change is not reported a second time.
    checkTypeRadio(type);
}

void Popup::onGradientDuoCurveChanged(QString path)
{
    if (m_updating)
        return;
    m_current.setDuoCurve(path);
    report();
}

// Takes both gradients, colour and opacity, from the preset button that sent the signal. The type
// is not touched here; the click that opened the button has already set it.
void Popup::onGradientValueChanged()
{
    if (m_updating)
        return;
    // The cast gives null for another kind of sender, which matches neither button and ends in the
    // return below.
    auto* button = qobject_cast<CoGradientPolyButton*>(sender());
    if (button == m_monoPresetButton)
        m_current.setMonoGradients(button->colorGradient(), button->opacityGradient());
    else if (button == m_polyButton)
        m_current.setPolyGradients(button->colorGradient(), button->opacityGradient());
    else
        return;
    report();
}

void Popup::onGradientFavoritesClicked()
{
    if (m_updating)
        return;
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (button != m_duoFavoritesButton && button != m_polyFavoritesButton)
        return;
    clearHoverState(button);
    const bool duo = button == m_duoFavoritesButton;
    // The first argument is the kind number, duo 0 or poly 2; mono has no favourites button.
    auto* popup = new CoGradientFavoritesPopup(duo ? 0 : 2, window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(button, Qt::AlignHCenter | Qt::AlignBottom, Qt::AlignHCenter | Qt::AlignTop, 0);
    popup->show();
    if (duo) {
        // In both branches the current value is handed over before connecting, so a signal raised
        // by that does not come back as an edit.
        popup->setDuoColors(m_current.duoColor0(), m_current.duoColor1());
        connect(popup, &CoGradientFavoritesPopup::duoColorChanged, this, &Popup::onGradientFavoritesDuoChanged);
    } else {
        QGradient color;
        QGradient opacity;
        m_current.polyGradients(&color, &opacity);
        popup->setPolyGradients(color, opacity);
        connect(popup, &CoGradientFavoritesPopup::polyGradientsChanged, this,
                &Popup::onGradientFavoritesPolyChanged);
    }
    // Replaces the guarded pointer to the favourites popup opened before.
    m_favoritesPopup = popup;
}

void Popup::onGradientFavoritesDuoChanged(QColor color0, QColor color1)
{
    if (m_updating)
        return;
    m_current.setDuoColor0(color0);
    m_current.setDuoColor1(color1);
    for (CoColorButton* button : {m_duoColor0Button, m_duoColor1Button}) {
        // With signals on, each setColor() could run onColorChanged() and send a report of its
        // own; blocked, the pair goes out as one report below. The earlier blocking state is put
        // back rather than simply cleared.
        const bool blocked = button->blockSignals(true);
        button->setColor(button == m_duoColor0Button ? color0 : color1);
        button->blockSignals(blocked);
    }
    report();
}

void Popup::onGradientFavoritesPolyChanged(QGradient colorGradient, QGradient opacityGradient)
{
    if (m_updating)
        return;
    m_current.setPolyGradients(colorGradient, opacityGradient);
    m_polyButton->setGradient(colorGradient, opacityGradient);
    report();
}

// One slot serves all six sliders and finds the value to change by the sender.
void Popup::onSliderChanged(double value)
{
    if (m_updating)
        return;
    // The fraction is dropped towards zero: 12.7 becomes 12 and -12.7 becomes -12.
    const int v = int(value);
    QObject* s = sender();
    if (s == m_angleSlider)
        m_current.setAngle(v);
    else if (s == m_scaleSlider)
        m_current.setScale(v);
    else if (s == m_offsetXSlider)
        m_current.setOffsetX(v);
    else if (s == m_offsetYSlider)
        m_current.setOffsetY(v);
    else if (s == m_hueSlider)
        m_current.setHue(v);
    else if (s == m_saturationSlider)
        m_current.setSaturation(v);
    else {
        // Another sender changes nothing in the copy; the controls are just set from it again.
        refresh();
        return;
    }
    report();
    // Puts the whole number kept in the copy back on the slider and updates the Restore button.
    refresh();
}

void Popup::onColorChanged(QColor color)
{
    if (m_updating)
        return;
    QObject* s = sender();
    if (s == m_monoColorButton) {
        m_current.setMonoColor(color);
        // The mono presets are tinted with the mono colour, so they have to follow it.
        m_monoPresetButton->setTintColor(color);
    } else if (s == m_duoColor0Button) {
        m_current.setDuoColor0(color);
    } else if (s == m_duoColor1Button) {
        m_current.setDuoColor1(color);
    } else {
        return;
    }
    // No refresh() is needed, since the Restore button does not depend on colours.
    report();
}

void Popup::onGradientStyleChanged(int index)
{
    if (m_updating)
        return;
    m_current.setStyle(index);
    report();
    // The style decides which angle and X offset controls are open, but not whether Restore is
    // enabled.
    updateStyleControls(index);
}

void Popup::onGradientReverseChanged(bool checked)
{
    if (m_updating)
        return;
    m_current.setReverse(checked);
    report();
    // The reverse flag counts for the Restore button, so its state is worked out again.
    refresh();
}

// Resets the seven values that refresh() compares for the Restore button; the two lists must stay
// in step, or the button could stay enabled after a restore. The opening value is kept, so Cancel
// still works afterwards.
void Popup::onRestoreButtonClicked()
{
    m_current.setAngle(0);
    m_current.setHue(0);
    m_current.setSaturation(0);
    m_current.setScale(100);
    m_current.setOffsetX(0);
    m_current.setOffsetY(0);
    m_current.setReverse(false);
    // The sliders move under m_updating, so the seven changes lead to the single report below.
    refresh();
    report();
}

// Takes this popup off the screen before passing the signal on, so that the owner can hide its own
// popups next.
void Popup::onColorPickerStarted()
{
    hide();
    emit pickerStarted();
}

void Popup::onColorPickerFinished()
{
    // Reverse order of the start: directly connected owners bring their popups back first, and
    // this one is shown last.
    emit pickerFinished();
    show();
}

} // namespace CoGradientButtonPrivate
