#pragma once

#include "common/widgets/CoDialog.h"

#include <QList>
#include <QPair>

class QLabel;
class QListWidget;
class QTextEdit;

// A developer view of Qt's date and time formats across many locales.
class LocaleDialog : public CoDialog {
    Q_OBJECT
public:
    explicit LocaleDialog(QWidget* parent = nullptr);

    // (display name, Qt locale code), in the order the list shows them.
    static const QList<QPair<QString, QString>>& locales();

    QListWidget* localeList() const { return m_list; }
    QLabel* detailLabel() const { return m_detail; }
    QTextEdit* formatText() const { return m_text; }

private slots:
    void onSelectionChanged();

private:
    QListWidget* m_list = nullptr;
    QLabel* m_detail = nullptr;
    QTextEdit* m_text = nullptr;
};
