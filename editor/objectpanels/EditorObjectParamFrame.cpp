#include "editor/objectpanels/EditorObjectParamFrame.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/IconTools.h"
#include "editor/decor/EditorObjectDistortionDialog.h"
#include "editor/lines/EditorObjectOverlayPopup.h"
#include "editor/lines/EditorObjectOverlaySet.h"
#include "editor/objects/EditorObjectItem.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The code each group's switch reports (group 0 has none).
const int kSwitchCodes[EditorObjectParamFrame::GroupCount] = {-1, 0, 60, 10, 20, 80, 90, 100, 50, 40};

const char* const kGroupTitles[EditorObjectParamFrame::GroupCount] = {
    "",
    "outline",
    "object/longshadow",
    "object/dropshadow",
    "object/outerglow",
    "object/innerglow",
    "object/innershadow",
    "filter/embossing",
    "object/overlay",
    "object/transform",
};

} // namespace

EditorObjectParamFrame::EditorObjectParamFrame(QFrame* content, const QString& title, bool showOutlineType,
                                               QWidget* parent)
    : QFrame(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* own = new QWidget(this);
    auto* ownLayout = new QVBoxLayout(own);
    ownLayout->setContentsMargins(0, 0, 0, 0);
    ownLayout->addWidget(new QLabel(title, own));
    if (content) {
        content->setParent(own);
        ownLayout->addWidget(content);
    }
    own->setVisible(content != nullptr);
    layout->addWidget(own);
    m_headers.append(own);
    m_switches.append(nullptr);

    for (int group = OutlineGroup; group < GroupCount; ++group) {
        auto* box = new QCheckBox(tr(kGroupTitles[group]), this);
        box->setProperty("_enabled_", true);
        layout->addWidget(box);
        m_headers.append(box);
        m_switches.append(box);
        connect(box, &QCheckBox::clicked, this, &EditorObjectParamFrame::onGroupFrameChecked);
        if (group == OutlineGroup) {
            m_outlineTypeRow = new QWidget(this);
            auto* row = new QHBoxLayout(m_outlineTypeRow);
            row->setContentsMargins(16, 0, 0, 0);
            m_outlineType = new QButtonGroup(this);
            m_outlineType->setExclusive(true);
            const char* names[] = {"object_text_outline_normal", "object_text_outline_only_both",
                                   "object_text_outline_only_out"};
            for (int id = 0; id < 3; ++id) {
                auto* button = new QRadioButton(m_outlineTypeRow);
                button->setObjectName(QLatin1String(names[id]));
                m_outlineType->addButton(button, id);
                row->addWidget(button);
            }
            row->addStretch();
            m_outlineTypeRow->setVisible(showOutlineType);
            layout->addWidget(m_outlineTypeRow);
            connect(m_outlineType, &QButtonGroup::idClicked, this, &EditorObjectParamFrame::onOutlineTypeChanged);
        }
        if (group == OverlayGroup) {
            m_overlayRow = new QWidget(this);
            auto* row = new QHBoxLayout(m_overlayRow);
            row->setContentsMargins(16, 0, 0, 0);
            row->setSpacing(6);
            for (int n = 1; n <= 3; ++n) {
                auto* button = new CoIconButton(m_overlayRow);
                button->setFixedSize(60, 60);
                button->setProperty("function", EditorObjectOverlaySet::overlayKey(n));
                // The slots follow the overlay switch, greyed while it is off.
                button->setEnabled(false);
                connect(box, &QCheckBox::toggled, button, &QWidget::setEnabled);
                row->addWidget(button);
                m_overlayButtons.append(button);
                connect(button, &CoIconButton::clicked, this, &EditorObjectParamFrame::onOverlayButtonClicked);
            }
            row->addStretch();
            layout->addWidget(m_overlayRow);
        }
        if (group == TransformGroup) {
            m_distortionRow = new QWidget(this);
            auto* row = new QHBoxLayout(m_distortionRow);
            row->setContentsMargins(16, 0, 0, 0);
            m_distortionButton = new CoIconButton(m_distortionRow);
            m_distortionButton->setText(tr("filter/transform") + QStringLiteral("..."));
            // The group's content follows its switch.
            m_distortionButton->setEnabled(false);
            row->addWidget(m_distortionButton);
            row->addStretch();
            layout->addWidget(m_distortionRow);
            connect(m_distortionButton, &CoIconButton::clicked, this,
                    &EditorObjectParamFrame::onDistortionButtonClicked);
            connect(box, &QCheckBox::toggled, m_distortionButton, &QWidget::setEnabled);
        }
    }
}

QCheckBox* EditorObjectParamFrame::groupSwitch(int index) const
{
    return index > 0 && index < m_switches.size() ? m_switches.at(index) : nullptr;
}

void EditorObjectParamFrame::setGroupEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_headers.size())
        return;
    QWidget* header = m_headers.at(index);
    header->setProperty("_enabled_", enabled);
    header->setVisible(enabled);
    if (index == OutlineGroup && !enabled)
        m_outlineTypeRow->hide();
    if (index == TransformGroup)
        m_distortionRow->setVisible(enabled);
    if (index == OverlayGroup)
        m_overlayRow->setVisible(enabled);
}

bool EditorObjectParamFrame::isGroupEnabled(int index) const
{
    return index >= 0 && index < m_headers.size() && m_headers.at(index)->property("_enabled_").toBool();
}

void EditorObjectParamFrame::setItems(const QList<EditorObjectItem*>& items)
{
    m_items = guardObjectItems(items);
    if (EditorObjectItem* item = firstItem())
        applyParameter(40, item->isDistortionEnabled());
    onUpdateOveerlayButtons();
}

EditorObjectItem* EditorObjectParamFrame::firstItem() const
{
    for (const QPointer<EditorObjectItem>& item : m_items)
        if (item)
            return item;
    return nullptr;
}

void EditorObjectParamFrame::applyParameter(int code, const QVariant& value)
{
    m_applying = true;
    auto show = [this](int group, bool on) {
        if (QCheckBox* box = groupSwitch(group))
            box->setChecked(on);
    };
    switch (code) {
    case 0: show(OutlineGroup, value.toBool()); break;
    case 2:
        if (QAbstractButton* button = m_outlineType->button(value.toInt()))
            button->setChecked(true);
        break;
    case 10: show(DropShadowGroup, value.toBool()); break;
    case 20: show(OuterGlowGroup, value.toBool()); break;
    case 60: show(LongShadowGroup, value.toBool()); break;
    case 110: {
        const int kind = value.toInt();
        show(DropShadowGroup, kind == EditorObjectVariables::DropShadow);
        show(OuterGlowGroup, kind == EditorObjectVariables::OuterShadow);
        show(LongShadowGroup, kind == EditorObjectVariables::LongShadow);
        break;
    }
    case 80: show(InnerGlowGroup, value.toBool()); break;
    case 90: show(InnerShadowGroup, value.toBool()); break;
    case 100: show(EmbossGroup, value.toBool()); break;
    case 50: show(OverlayGroup, value.toBool()); break;
    case 40: show(TransformGroup, value.toBool()); break;
    default: break;
    }
    m_applying = false;
}

void EditorObjectParamFrame::onGroupFrameChecked(bool checked)
{
    if (m_applying)
        return;
    const int index = m_switches.indexOf(qobject_cast<QCheckBox*>(sender()));
    if (index <= 0)
        return;
    // The shadow kinds exclude each other, and so do the inner effects.
    auto untick = [this](std::initializer_list<int> groups) {
        for (int group : groups)
            if (QCheckBox* box = groupSwitch(group))
                box->setChecked(false);
    };
    if (checked) {
        if (index == DropShadowGroup || index == OuterGlowGroup || index == LongShadowGroup) {
            for (int group : {DropShadowGroup, OuterGlowGroup, LongShadowGroup})
                if (group != index)
                    untick({group});
        } else if (index == InnerGlowGroup || index == InnerShadowGroup || index == EmbossGroup) {
            for (int group : {InnerGlowGroup, InnerShadowGroup, EmbossGroup})
                if (group != index)
                    untick({group});
        }
    }
    if (index == TransformGroup) {
        // The transform switch works on the objects itself: distortion on or off.
        for (const QPointer<EditorObjectItem>& item : m_items)
            if (item)
                item->setDistortionEnabled(checked);
    }
    emit parameterChanged(kSwitchCodes[index], checked);
    if (index == TransformGroup)
        emit requestCommitStateChange();
}

void EditorObjectParamFrame::onDistortionButtonClicked()
{
    EditorObjectItem* item = firstItem();
    if (!item)
        return;
    auto* dialog = new EditorObjectDistortionDialog(item, window());
    connect(dialog, &EditorObjectDistortionDialog::requestEnterFastMode, this,
            &EditorObjectParamFrame::requestEnterFastMode);
    connect(dialog, &EditorObjectDistortionDialog::requestLeaveFastMode, this,
            &EditorObjectParamFrame::requestLeaveFastMode);
    connect(dialog, &EditorObjectDistortionDialog::requestChangeAngle, this,
            &EditorObjectParamFrame::requestChangeAngle);
    const int result = dialog->exec();
    dialog->deleteLater();
    if (result == 1)
        emit requestCommitStateChange();
}

void EditorObjectParamFrame::onOutlineTypeChanged(int id)
{
    if (m_applying)
        return;
    emit parameterChanged(2, id);
}

void EditorObjectParamFrame::onOverlayButtonClicked()
{
    auto* button = qobject_cast<CoIconButton*>(sender());
    if (!firstItem() || !button)
        return;
    clearHoverState(button);
    auto* popup = new EditorObjectOverlayPopup(liveObjectItems(m_items), button->property("function").toString(),
                                               window());
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAnchor(button, Qt::AlignTop | Qt::AlignHCenter, Qt::AlignBottom | Qt::AlignHCenter, 0);
    connect(popup, &EditorObjectOverlayPopup::requestEnterFastMode, this, &EditorObjectParamFrame::requestEnterFastMode);
    connect(popup, &EditorObjectOverlayPopup::requestLeaveFastMode, this, &EditorObjectParamFrame::requestLeaveFastMode);
    connect(popup, &CoPopup::accepted, this, &EditorObjectParamFrame::requestCommitStateChange);
    connect(popup, &CoPopup::accepted, this, &EditorObjectParamFrame::onUpdateOveerlayButtons);
    popup->show();
}

void EditorObjectParamFrame::onUpdateOveerlayButtons()
{
    EditorObjectItem* item = firstItem();
    if (!item)
        return;
    for (CoIconButton* button : m_overlayButtons) {
        const QImage image = item->overlay().buttonImage(button->property("function").toString(), QSize(50, 52));
        QImage disabled = image.convertToFormat(QImage::Format_Grayscale8);
        if (!disabled.isNull()) {
            QImage alpha(disabled.size(), QImage::Format_Grayscale8);
            alpha.fill(Qt::darkGray);
            disabled.setAlphaChannel(alpha);
        }
        button->setIconPixmaps(QPixmap::fromImage(image), QPixmap::fromImage(disabled), QSize());
    }
}
