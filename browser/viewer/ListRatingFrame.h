#pragma once

#include <QFrame>
#include <QList>
#include <QMap>

class CoClickableLabel;
class QCheckBox;
class QLabel;

// Six rows, no star to five stars, each with a check box, its star strip and the number of
// listed files with that rating. The choice is a mask with bit r set for each ticked rating r.
class ListRatingFrame : public QFrame {
    Q_OBJECT
public:
    explicit ListRatingFrame(QWidget* parent = nullptr);

    int ratingMask() const;
    // Bits above 5 are ignored; -1 ticks every row. Emits nothing.
    void setRatingMask(int mask);
    // Row r shows the value of key 100 + r.
    void setCounts(const QMap<int, int>& counts);

    QCheckBox* checkBox(int rating) const { return m_checkBoxes.value(rating); }
    CoClickableLabel* starLabel(int rating) const { return m_starLabels.value(rating); }
    QLabel* countLabel(int rating) const { return m_countLabels.value(rating); }

signals:
    void changed(int ratingMask);

private slots:
    void onCheckBoxClicked();

private:
    QList<QCheckBox*> m_checkBoxes;
    QList<CoClickableLabel*> m_starLabels;
    QList<QLabel*> m_countLabels;
};
