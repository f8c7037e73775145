#pragma once

#include <QComboBox>

// A combo box that, with tracking on, previews the row under the pointer while its list is open:
// each highlighted row is reported through currentIndexChanged(int) and read back by
// currentIndex(); when the list closes without a pick the real choice is reported again.
class CoTrackingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CoTrackingComboBox(QWidget* parent = nullptr);

    void setTracking(bool on);
    bool isTracking() const { return m_tracking; }

    // The previewed row while one is tracked, else the real current index.
    int currentIndex() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onHighlighted(int index);

private:
    bool m_tracking = false;
    int m_trackedIndex = -1;
};
