#pragma once

#include "common/widgets/CoDialog.h"

class QLineEdit;
class QScrollArea;

// Composes a short string of special characters from a scrolled grid of symbols; the caller
// runs it modally and reads text().
class SymbolSelectDialog : public CoDialog {
    Q_OBJECT
public:
    explicit SymbolSelectDialog(QWidget* parent = nullptr);
    ~SymbolSelectDialog() override;

    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    // The symbol cells in table order, rows of at most ten.
    static QList<QStringList> symbolRows();

public slots:
    void onAccepted();
    void onSelectChar(const QString& symbol);

private:
    void placeNearParent(QWidget* parent);

    QWidget* m_grid = nullptr;
    QScrollArea* m_area = nullptr;
    QLineEdit* m_edit = nullptr;
};
