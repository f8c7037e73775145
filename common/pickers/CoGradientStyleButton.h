#pragma once

#include <QWidget>

class QButtonGroup;

// Four toggle buttons choosing the gradient style: linear, radial, angular, reflected, by the
// style ids and names of CoGradientData.
class CoGradientStyleButton : public QWidget {
    Q_OBJECT
public:
    explicit CoGradientStyleButton(QWidget* parent = nullptr);

    int style() const { return m_style; }
    // Checks the button of that id without a signal; an id without a button is only stored.
    void setStyle(int id);
    void setStyleName(const QString& name);
    QString styleName() const;
    void setStyleEnabled(int id, bool enabled);

signals:
    // Only a user's click emits.
    void styleChanged(int style);

public slots:
    void onStyleChanged(int id);

private:
    int m_style = 0;
    QButtonGroup* m_group = nullptr;
};
