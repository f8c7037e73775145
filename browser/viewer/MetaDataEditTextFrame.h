/*
 * Declares the string frame's variant for text of several lines; the base class decides what is
 * shown, and the overrides here pass its texts to and from two QTextEdit widgets.
 */
#pragma once

#include "browser/viewer/MetaDataEditStringFrame.h"

class QTextEdit;

// A plain text field of several lines (description, user comment).
class MetaDataEditTextFrame : public MetaDataEditStringFrame {
    Q_OBJECT
public:
    explicit MetaDataEditTextFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 2; }

    QTextEdit* editText() const { return m_edit; }
    QTextEdit* readOnlyText() const { return m_readOnly; }

protected:
    QWidget* editorWidget() const override;
    QWidget* readOnlyWidget() const override;
    QString editorText() const override;
    void setEditorText(const QString& text) override;
    void setReadOnlyText(const QString& text) override;
    QString joinPicked(const QString& text, const QString& picked) const override;

private:
    // Both editors are made in the constructor as children of the frame, so Qt deletes them with
    // it.
    QTextEdit* m_edit = nullptr;
    QTextEdit* m_readOnly = nullptr;
};
