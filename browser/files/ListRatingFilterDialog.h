#pragma once

#include "common/widgets/CoDialog.h"

#include <QMap>
#include <QObject>

class ListRatingFrame;
class QDialogButtonBox;

// Chooses the ratings the file list shows; Ok needs at least one ticked rating.
class ListRatingFilterDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ListRatingFilterDialog(QWidget* parent = nullptr);

    void setCounts(const QMap<int, int>& counts);
    void setRating(int mask);
    int rating() const;

    ListRatingFrame* ratingFrame() const { return m_ratingFrame; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

private slots:
    void onRatingChanged();

private:
    ListRatingFrame* m_ratingFrame = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
};
