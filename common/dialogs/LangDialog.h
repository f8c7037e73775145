#pragma once

#include "common/widgets/CoDialog.h"

#include <QStringList>

class CoIconButton;
class QComboBox;
class QListWidget;
class QPushButton;

// Picks the interface language and the date-time display format. Accepting means one of them
// changed (the caller then asks for a restart). It also takes a dropped language file and can
// export the active language table for translators.
class LangDialog : public CoDialog {
    Q_OBJECT
public:
    explicit LangDialog(QWidget* parent = nullptr);

    QListWidget* languageList() const { return m_list; }
    QComboBox* formatBox() const { return m_formatBox; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    CoIconButton* localeButton() const { return m_localeButton; }
    QStringList languageCodes() const { return m_codes; }

    // The path the export offers first: the stored export folder and "lang_<version>.txt".
    static QString proposedExportPath();
    // Writes the active language table as UTF-8 with a byte order mark; false when it failed.
    static bool exportTo(const QString& path, QString* error = nullptr);
    // Whether a file looks like a language file: a small text file with the language file mark
    // and at least one key.
    static bool isLanguageFile(const QString& path);

private slots:
    void onOk();
    void onDoubleClicked();
    void onRowChanged();
    void onComboBoxChanged(int index);
    void onExportButtonClicked();
    void onLocaleButtonClicked();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateOkButton();

    QListWidget* m_list = nullptr;
    QStringList m_codes;
    QComboBox* m_formatBox = nullptr;
    int m_startRow = 0;
    int m_startFormat = 0;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    CoIconButton* m_localeButton = nullptr;
};
