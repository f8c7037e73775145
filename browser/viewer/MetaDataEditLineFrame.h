/*
 * Declares the string frame's variant that is built on two QLineEdits, one to edit and one to
 * display.
 */
#pragma once

#include "browser/viewer/MetaDataEditStringFrame.h"

class QLineEdit;

// A one-line text field (artist, copyright, keywords).
class MetaDataEditLineFrame : public MetaDataEditStringFrame {
    Q_OBJECT
public:
    explicit MetaDataEditLineFrame(const QString& title, QWidget* parent = nullptr);

    // The same number selects this class in the dialog's field table.
    int kind() const override { return 1; }

    QLineEdit* editLine() const { return m_edit; }
    QLineEdit* readOnlyLine() const { return m_readOnly; }

protected:
    QWidget* editorWidget() const override;
    QWidget* readOnlyWidget() const override;
    QString editorText() const override;
    void setEditorText(const QString& text) override;
    void setReadOnlyText(const QString& text) override;
    QString joinPicked(const QString& text, const QString& picked) const override;

private:
    // Both lines are children of the frame, which deletes them.
    QLineEdit* m_edit = nullptr;
    QLineEdit* m_readOnly = nullptr;
};
