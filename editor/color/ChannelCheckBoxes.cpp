/*
 * Builds a row of four mutually exclusive check boxes for choosing a histogram channel, and
 * applies a chosen channel to a HistogramFrame. Each box carries its number as a property, with
 * the numbering that showChannel() takes.
 */
#include "editor/color/ChannelCheckBoxes.h"

#include "editor/pagebase/HistogramFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>

namespace ChannelCheckBoxes {

QButtonGroup* addRow(QBoxLayout* layout, QWidget* boxParent, QObject* owner)
{
    // The group belongs to owner, whereas the boxes belong to boxParent.
    auto* group = new QButtonGroup(owner);
    group->setExclusive(true);
    auto* channels = new QHBoxLayout;
    channels->setContentsMargins(0, 0, 0, 0);
    const char* keys[4] = {QT_TR_NOOP("color/rgb"), QT_TR_NOOP("color/red"), QT_TR_NOOP("color/green"),
                           QT_TR_NOOP("color/blue")};
    for (int k = 0; k < 4; ++k) {
        auto* box = new QCheckBox(QCoreApplication::translate("ChannelCheckBoxes", keys[k]), boxParent);
        box->setProperty("_channel", k);
        box->setChecked(k == 0);
        group->addButton(box);
        channels->addWidget(box, 0, Qt::AlignHCenter);
    }
    layout->addLayout(channels);
    return group;
}

void showChannel(HistogramFrame* frame, int channel)
{
    // Channel 0 shows all three curves; 2 shows only c = 1.
    for (int c = 0; c < 3; ++c)
        frame->setChannelVisible(c, channel == 0 || channel == c + 1);
}

} // namespace ChannelCheckBoxes
