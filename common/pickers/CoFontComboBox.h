#pragma once

#include <QComboBox>
#include <QFont>

// A combo box of font families whose items carry the family in the user role.
class CoFontComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CoFontComboBox(QWidget* parent = nullptr);

signals:
    void fontChanged(QFont font);

public slots:
    void onCurrentIndexChanged(int index);
};
