/*
 * Builds the rating filter rows and turns their ticks into a bit mask and back. The row index is
 * the rating throughout: it selects the check box, the number of filled stars, the mask bit and
 * the count. A click on a star strip is passed to its check box, so both ways of choosing end in
 * the same signal with the complete mask.
 */
#include "browser/viewer/ListRatingFrame.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoClickableLabel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

ListRatingFrame::ListRatingFrame(QWidget* parent)
    : QFrame(parent)
{
    const QImage filled = ResourcePicture::image(themeImagePath(QStringLiteral("common_metadata_rating_sel.png")));
    const QImage empty = ResourcePicture::image(themeImagePath(QStringLiteral("common_metadata_rating_nor.png")));
    // A theme without the images still gets rows of the right shape.
    const QSize starSize = !empty.isNull() ? empty.size() : (!filled.isNull() ? filled.size() : QSize(16, 16));
    const qreal ratio = !empty.isNull() ? empty.devicePixelRatio() : 1.0;
    // Painting uses device pixels and the label logical ones. A 32 by 32 star with ratio 2 gives a
    // strip of 160 by 32 pixels, shown in a label of 80 by 16.
    const QSize logical(qRound(starSize.width() / ratio), qRound(starSize.height() / ratio));

    QImage strip(starSize.width() * 5, starSize.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setColumnStretch(2, 1);
    for (int n = 0; n <= 5; ++n) {
        auto* box = new QCheckBox(this);
        // The clicked signal comes from the user or from click(), not from setChecked(), which is
        // why setRatingMask() emits nothing.
        connect(box, &QCheckBox::clicked, this, &ListRatingFrame::onCheckBoxClicked);
        grid->addWidget(box, n, 0);

        // The strip is reused for each row. Source mode really overwrites it with transparency;
        // drawing transparent colour over it in the normal mode would leave the previous stars in
        // place.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(strip.rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (int j = 0; j < 5; ++j) {
            const QImage& star = j < n ? filled : empty;
            // Drawing into a rectangle scales a filled star of another size to the common cell.
            painter.drawImage(QRect(QPoint(j * starSize.width(), 0), starSize), star);
        }
        QPixmap pixmap = QPixmap::fromImage(strip);
        pixmap.setDevicePixelRatio(ratio);
        auto* label = new CoClickableLabel(this);
        label->setPixmap(pixmap);
        label->setFixedSize(logical.width() * 5, logical.height());
        connect(label, &CoClickableLabel::clicked, box, &QCheckBox::click);
        grid->addWidget(label, n, 1);

        auto* count = new QLabel(this);
        grid->addWidget(count, n, 2, Qt::AlignLeft);

        m_checkBoxes.append(box);
        m_starLabels.append(label);
        m_countLabels.append(count);
    }
}

// Rows 0, 4 and 5 ticked give 1 + 16 + 32 = 49; no tick gives 0.
int ListRatingFrame::ratingMask() const
{
    int mask = 0;
    for (int n = 0; n < m_checkBoxes.size(); ++n) {
        if (m_checkBoxes.at(n)->isChecked())
            mask |= 1 << n;
    }
    return mask;
}

void ListRatingFrame::setRatingMask(int mask)
{
    for (int n = 0; n < m_checkBoxes.size(); ++n)
        m_checkBoxes.at(n)->setChecked((mask & (1 << n)) != 0);
}

void ListRatingFrame::setCounts(const QMap<int, int>& counts)
{
    // A rating missing from the map shows as zero, so old counts do not linger. A value of 7 under
    // key 103 puts "(7)" in row 3.
    for (int n = 0; n < m_countLabels.size(); ++n)
        m_countLabels.at(n)->setText(QStringLiteral("  (%1)").arg(counts.value(100 + n, 0)));
}

void ListRatingFrame::onCheckBoxClicked()
{
    emit changed(ratingMask());
}
