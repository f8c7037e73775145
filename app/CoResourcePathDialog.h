#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;

// Developer dialog: points the program at an external resource folder standing in for the
// built-in tree, and exports ":/res" to start such a folder. Accepted means the setting changed.
class CoResourcePathDialog : public QDialog {
    Q_OBJECT
public:
    explicit CoResourcePathDialog(QWidget* parent = nullptr);
    ~CoResourcePathDialog() override;

    QCheckBox* checkBox() const { return m_checkBox; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QPushButton* pushButton() const { return m_pushButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

    // Copies ":/res" into folder + "/res" and shows the completion toast.
    void exportTo(const QString& folder);
    // Copies a folder tree, replacing existing files; failures are skipped.
    static void copyResourceTree(const QString& source, const QString& target);

private slots:
    void onButtonClicked();
    void onCheckBoxClicked(bool checked);
    void onAccepted();
    void onExportButtonClicked();

private:
    void updateOkButton();

    QCheckBox* m_checkBox = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_pushButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    bool m_enabled = false;
    QString m_path;
};
