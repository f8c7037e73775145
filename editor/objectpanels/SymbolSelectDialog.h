#pragma once

#include "common/widgets/CoDialog.h"

class QLineEdit;
class QScrollArea;
class SymbolViewFrame;

// Composes a short string of special characters from a scrolled grid of symbols; the caller
// runs it modally and reads text().
class SymbolSelectDialog : public CoDialog {
    Q_OBJECT
public:
    explicit SymbolSelectDialog(QWidget* parent = nullptr);
    ~SymbolSelectDialog() override;

    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    SymbolViewFrame* grid() const { return m_grid; }
    QScrollArea* scrollArea() const { return m_area; }

public slots:
    void onAccepted();
    void onSelectChar(const QString& symbol);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void placeNearParent(QWidget* parent);

    SymbolViewFrame* m_grid = nullptr;
    QScrollArea* m_area = nullptr;
    QLineEdit* m_edit = nullptr;
};
