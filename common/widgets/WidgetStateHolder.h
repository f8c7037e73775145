#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

class CoSliderBox;
class QAbstractButton;
class QComboBox;

// Remembers controls with their values so a page can put them back when a preview run is
// cancelled: capture after each successful run, commit when settings are loaded, restore on
// cancel. Restoring reports no change.
class WidgetStateHolder : public QObject {
    Q_OBJECT
public:
    explicit WidgetStateHolder(QObject* parent = nullptr);

    void addButton(QAbstractButton* button);
    void addComboBox(QComboBox* comboBox);
    void addSliderBox(CoSliderBox* sliderBox);

    void capture();
    // A capture that also starts the count again.
    void commit();
    int captureCount() const { return m_captureCount; }
    void restore();

private:
    struct Entry {
        QObject* widget;
        QVariant value;
    };
    void add(QObject* widget, const QVariant& value);

    QList<Entry> m_entries;
    int m_captureCount = 0;
};
