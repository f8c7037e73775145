/*
 * Wraps a rating frame in an Ok/Cancel dialog and ties the Ok button to its mask. Both a change
 * made by the user and a mask set through setRating() end in onRatingChanged().
 */
#include "browser/files/ListRatingFilterDialog.h"

#include "browser/viewer/ListRatingFrame.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

ListRatingFilterDialog::ListRatingFilterDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("filtering/filter") + QStringLiteral(" > ") + tr("metadata/rating"));
    auto* box = new QVBoxLayout(this);
    m_ratingFrame = new ListRatingFrame(this);
    connect(m_ratingFrame, &ListRatingFrame::changed, this, &ListRatingFilterDialog::onRatingChanged);
    box->addWidget(m_ratingFrame);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    box->addWidget(m_buttonBox);
    // Sets the initial state of Ok; it has to follow the creation of the button box, which the
    // slot dereferences.
    onRatingChanged();
}

void ListRatingFilterDialog::setCounts(const QMap<int, int>& counts)
{
    m_ratingFrame->setCounts(counts);
}

void ListRatingFilterDialog::setRating(int mask)
{
    m_ratingFrame->setRatingMask(mask);
    // Called directly, so Ok is right even if setting the mask emits no signal.
    onRatingChanged();
}

int ListRatingFilterDialog::rating() const
{
    return m_ratingFrame->ratingMask();
}

void ListRatingFilterDialog::onRatingChanged()
{
    m_buttonBox->button(QDialogButtonBox::Ok)->setEnabled(m_ratingFrame->ratingMask() != 0);
}
