/*
 * Shows a rating as a row of checkable stars and reads it back by counting them. setValues checks
 * the stars for a stored rating, clicks rewrite the whole row, and rating() derives the number
 * from the row, so no separate current value has to be kept in step.
 */
#include "browser/viewer/MetaDataEditRatingFrame.h"

#include "common/widgets/CoIconButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

MetaDataEditRatingFrame::MetaDataEditRatingFrame(const QString& title, QWidget* parent)
    : MetaDataEditBaseFrame(title, parent)
{
    setHasMoreList(false);
    moreButton()->hide();
    m_starFrame = new QFrame(this);
    auto* row = new QHBoxLayout(m_starFrame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The position in m_stars is the rating minus one; the click handler and setValues depend on
    // this order.
    for (int i = 0; i < 5; ++i) {
        auto* star = new CoIconButton(QStringLiteral("common_metadata_rating"), m_starFrame);
        star->setCheckable(true);
        star->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0px; margin: 0px;"));
        connect(star, &CoIconButton::clicked, this, &MetaDataEditRatingFrame::onRatingButtonClicked);
        row->addWidget(star);
        m_stars.append(star);
    }
    row->addSpacing(8);
    m_deleteButton = new QPushButton(tr("delete"), m_starFrame);
    connect(m_deleteButton, &QPushButton::clicked, this, &MetaDataEditRatingFrame::onButtonClicked);
    row->addWidget(m_deleteButton);
    row->addStretch();
    editorGrid()->addWidget(m_starFrame, 0, 0);
    m_starFrame->setEnabled(false);
}

void MetaDataEditRatingFrame::setSingleFile(bool single)
{
    MetaDataEditBaseFrame::setSingleFile(single);
    m_deleteButton->setVisible(single);
}

int MetaDataEditRatingFrame::rating() const
{
    if (mode() != 1)
        return 0;
    int n = 0;
    while (n < m_stars.size() && m_stars.at(n)->isChecked())
        ++n;
    return n;
}

void MetaDataEditRatingFrame::onRatingButtonClicked()
{
    const int clicked = m_stars.indexOf(qobject_cast<CoIconButton*>(sender()));
    if (clicked < 0)
        return;
    // A click has already toggled the star itself, so the whole row is set anew. Clicking the
    // third star gives 3, also when it was checked before. setChecked does not emit clicked, so
    // the handler is not re-entered.
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars.at(i)->setChecked(i <= clicked);
    m_touched = true;
    emitChanged();
}

void MetaDataEditRatingFrame::onButtonClicked()
{
    for (CoIconButton* star : qAsConst(m_stars))
        star->setChecked(false);
    m_touched = true;
    emitChanged();
}

void MetaDataEditRatingFrame::setValues(const QVariantMap& values)
{
    m_loaded.clear();
    m_touched = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (!it.key().isEmpty()) {
            m_loaded = it.key();
            break;
        }
    }
    m_multiple = values.size() > 1;
    const int stored = m_loaded.toInt();
    // Several values, or a stored rating outside 1 to 5, show no stars; a stored 7 gives 0.
    const int shown = (m_multiple || stored < 1 || stored > 5) ? 0 : stored;
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars.at(i)->setChecked(i < shown);
}

void MetaDataEditRatingFrame::modeChanged(int mode)
{
    m_starFrame->setEnabled(mode == 1);
}

// An empty stored text converts to 0 and so equals a row without stars. As rating() is 0 outside
// the edit mode, a stored 3 counts as different there. A stored 7 is compared only after a click.
bool MetaDataEditRatingFrame::editorDiffers() const
{
    const int stored = m_loaded.toInt();
    if ((stored < 0 || stored > 5) && !m_touched)
        return false;
    return stored != rating();
}

QVariant MetaDataEditRatingFrame::value() const
{
    return rating();
}
