/*
 * Builds a row of buttons, a zoom slider and a scale label, and reports user input as signals.
 * Each button is registered with a command word in m_commands, and one shared slot turns its click
 * into commandRequested. State comes back the other way through the update methods, which set the
 * slider with its signals blocked so that the owner's own changes do not return to it as user
 * input. Scales are in hundredths of a percent throughout.
 */
#include "browser/fullscreen/FullScreenControlFrame.h"

#include "browser/fullscreen/FileFlagButtons.h"

#include "common/platform/ShareService.h"
#include "common/sorting/ShortcutText.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/IconTools.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

FullScreenControlFrame::FullScreenControlFrame(QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The last argument makes a button checkable, which is used for the fit and flag buttons
    // because they show a state. Such a button toggles itself on a click, even when it was already
    // the active one, so the owner has to set the true state again through updateFitButton() or
    // updateFlagButtons().
    m_fitOriginal = addButton(layout, QStringLiteral("loupeview_fitorg"),
                              QStringLiteral("100%") + shortcutText(QKeySequence(Qt::Key_1)), QStringLiteral("fitoriginal"), true);
    m_fitSmart = addButton(layout, QStringLiteral("loupeview_fitsmart"), tr("margin") + shortcutText(QKeySequence(Qt::Key_2)),
                           QStringLiteral("fitsmart"), true);
    m_fitScreen = addButton(layout, QStringLiteral("loupeview_fit"), tr("zoom/fit") + shortcutText(QKeySequence(Qt::Key_3)),
                            QStringLiteral("fitscreen"), true);
    m_fitFull = addButton(layout, QStringLiteral("loupeview_fitfull"), tr("zoom/fill") + shortcutText(QKeySequence(Qt::Key_4)),
                          QStringLiteral("fitscreenfull"), true);

    m_scaleText = new QLabel(this);
    m_scaleText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width and right alignment keep the neighbouring controls from shifting as the
    // number of digits changes.
    m_scaleText->setMinimumWidth(38);
    layout->addWidget(m_scaleText);

    auto* zoom = new QHBoxLayout;
    zoom->setContentsMargins(0, 0, 0, 0);
    zoom->setSpacing(0);
    CoIconButton* out = addButton(zoom, QStringLiteral("nav_minus"),
                                  tr("zoom/zoomout") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Minus)), QStringLiteral("scaledown"));
    out->setProperty("_style", QStringLiteral("minIcon"));
    // While the button is held down, clicked is emitted repeatedly, so the zoom command repeats
    // too.
    out->setAutoRepeat(true);
    // An alignment can be set only for a widget that is already in the layout, so this has to
    // follow addButton().
    zoom->setAlignment(out, Qt::AlignVCenter);
    m_slider = new CoSlider(this);
    // A starting range only; updateScaleRange() replaces it with the limits of the picture.
    m_slider->setRange(100, 200);
    m_slider->setMinimumWidth(100);
    zoom->addWidget(m_slider);
    CoIconButton* in = addButton(zoom, QStringLiteral("nav_plus"),
                                 tr("zoom/zoomin") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_Plus)), QStringLiteral("scaleup"));
    in->setProperty("_style", QStringLiteral("minIcon"));
    in->setAutoRepeat(true);
    zoom->setAlignment(in, Qt::AlignVCenter);
    layout->addLayout(zoom);
    // The slider's signals are passed straight on as signals of this frame, with no slot between.
    connect(m_slider, &CoSlider::sliderPressed, this, &FullScreenControlFrame::scaleSliderPressed);
    connect(m_slider, &CoSlider::sliderReleased, this, &FullScreenControlFrame::scaleSliderReleased);
    connect(m_slider, &CoSlider::valueChanged, this, &FullScreenControlFrame::scaleSliderChanged);

    m_option = addButton(layout, QStringLiteral("viewer_option"), tr("viewer/title") + QStringLiteral(" > ") + tr("preferences/settings"),
                         QStringLiteral("option"));
    layout->addStretch(1);
    // An empty slot for the owner's widgets, reached through extraLayout(). The equal stretches on
    // both sides centre it in the free space.
    m_extraLayout = new QHBoxLayout;
    m_extraLayout->setContentsMargins(0, 0, 0, 0);
    m_extraLayout->setSpacing(0);
    layout->addLayout(m_extraLayout);
    layout->addStretch(1);

    m_unflag = addButton(layout, QStringLiteral("viewer_flag_unflagged"),
                         tr("flag/unflag") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_U)), QStringLiteral("unflag"), true);
    m_pick = addButton(layout, QStringLiteral("viewer_flag_picked"), tr("flag/pick") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_P)),
                       QStringLiteral("flagpick"), true);
    m_reject = addButton(layout, QStringLiteral("viewer_flag_rejected"),
                         tr("flag/reject") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_J)), QStringLiteral("flagreject"), true);
    layout->addWidget(separator());
    addButton(layout, QStringLiteral("common_delete"), tr("delete") + shortcutText(QKeySequence(Qt::Key_Delete)),
              QStringLiteral("delete"));
    addButton(layout, QStringLiteral("common_rotate270"),
              tr("rotate/left") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)), QStringLiteral("rotate270"));
    addButton(layout, QStringLiteral("common_rotate90"),
              tr("rotate/right") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_BracketRight)), QStringLiteral("rotate90"));
    layout->addWidget(separator());
    addButton(layout, QStringLiteral("common_edit"), tr("cmd/edit") + shortcutText(QKeySequence(Qt::SHIFT | Qt::Key_Return)),
              QStringLiteral("edit"));
    m_share = addButton(layout, QStringLiteral("common_share"), tr("share/share"), QStringLiteral("share"));
    // Availability is asked once, at construction, and does not follow later changes.
    m_share->setEnabled(isShareAvailable());
    m_share->setVisible(isShareAvailable());
    addButton(layout, QStringLiteral("common_info"), tr("viewer/showinfo") + shortcutText(QKeySequence(Qt::CTRL | Qt::Key_I)),
              QStringLiteral("info"));
}

CoIconButton* FullScreenControlFrame::addButton(QHBoxLayout* layout, const QString& icon, const QString& tip,
                                                const QString& command, bool checkable)
{
    // The frame is the parent even when the button goes into the nested zoom layout, which has no
    // parent widget yet at that point.
    auto* b = new CoIconButton(icon, this);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    layout->addWidget(b);
    m_commands.insert(b, command);
    connect(b, &QAbstractButton::clicked, this, &FullScreenControlFrame::onButtonClicked);
    return b;
}

QFrame* FullScreenControlFrame::separator()
{
    auto* f = new QFrame(this);
    f->setObjectName(QStringLiteral("separator"));
    f->setFrameShape(QFrame::VLine);
    return f;
}

QAbstractButton* FullScreenControlFrame::button(const QString& command) const
{
    // A reverse lookup that scans the hash by value, giving null for an unknown word. Command
    // words must stay unique, or which button is found is undefined.
    return m_commands.key(command, nullptr);
}

void FullScreenControlFrame::clickOptionButton()
{
    // Shows the button pressed for 200 ms and then clicks it, so the owner receives the same
    // "option" command as from the mouse, only later.
    m_option->animateClick(200);
}

QString FullScreenControlFrame::scaleText(int scale)
{
    // Zero or less gives an empty text, and so does anything above 1000%. For example 10000 gives
    // "100%", and 1250 is 12.5, which rounds to 13 and is padded to " 13%".
    if (scale <= 0)
        return QString();
    const double x = scale / 100.0;
    if (x > 1000)
        return QString();
    return QString::asprintf("%3d%%", int(std::round(x)));
}

void FullScreenControlFrame::updateScaleText(int scale)
{
    m_scaleText->setText(scaleText(scale));
}

void FullScreenControlFrame::updateScale(int scale)
{
    // Without the block, setValue() would emit valueChanged and come back to the owner as
    // scaleSliderChanged. Restoring the earlier state, rather than passing false, keeps a block
    // set by a caller.
    const bool blocked = m_slider->blockSignals(true);
    m_slider->setValue(scale);
    m_slider->blockSignals(blocked);
    updateScaleText(scale);
}

void FullScreenControlFrame::updateScaleRange(int minScale, int maxScale, int scale)
{
    const bool blocked = m_slider->blockSignals(true);
    // The range has to come first, since a Qt slider clamps its value: with the old range 100 to
    // 200, a value of 5000 would be cut to 200. setRange() can move the value by itself, so it is
    // inside the block as well.
    m_slider->setRange(minScale, maxScale);
    m_slider->setValue(scale);
    m_slider->blockSignals(blocked);
    updateScaleText(scale);
}

void FullScreenControlFrame::updateFitButton(int fitMode)
{
    // At most one button ends up checked; a mode other than these four clears them all.
    m_fitOriginal->setChecked(fitMode == 5);
    m_fitSmart->setChecked(fitMode == 4);
    m_fitScreen->setChecked(fitMode == 0);
    m_fitFull->setChecked(fitMode == 3);
}

void FullScreenControlFrame::updateFlagButtons(QString path)
{
    showFileFlag(path, m_pick, m_reject, m_unflag);
}

void FullScreenControlFrame::onButtonClicked()
{
    // sender() is null when this public slot is called directly instead of by a signal, and then
    // nothing is emitted.
    auto* b = qobject_cast<QAbstractButton*>(sender());
    if (!b || !m_commands.contains(b))
        return;
    clearHoverState(b);
    emit commandRequested(m_commands.value(b), b);
}
