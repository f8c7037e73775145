#pragma once

#include "editor/docking/EditorCommonPropertyDialog.h"

#include <QKeySequence>
#include <QList>

class CoIconButton;
class EditorBrushControlItem;
class QFrame;

// The brush mode's floating window. With no tool chosen it shows the grid of brush tools;
// with one chosen, a back button and the stroke commands. This form carries no tool settings.
class EditorBrushPropertyDialog : public EditorCommonPropertyDialog {
    Q_OBJECT
public:
    EditorBrushPropertyDialog(EditorBrushControlItem* controlItem, QWidget* parent = nullptr);

    bool handleShortcut(const QKeySequence& sequence);
    bool updateContent() override;
    void saveLastState() {}

    QFrame* brushGroup() const { return m_brushGroup; }
    QList<CoIconButton*> toolButtons() const { return m_toolButtons; }
    CoIconButton* applyButton() const { return m_applyButton; }
    CoIconButton* backButton() const { return m_backButton; }

signals:
    void closed();

private slots:
    void onButtonClicked();
    void onBrushTypeChanged();
    void onStrokeChanged(bool isModified, int undoCount, int redoCount);

protected:
    bool event(QEvent* event) override;

private:
    void updateForBrush();

    EditorBrushControlItem* m_controlItem = nullptr;
    QFrame* m_brushGroup = nullptr;
    QFrame* m_settingsFrame = nullptr;
    QList<CoIconButton*> m_toolButtons;
    CoIconButton* m_backButton = nullptr;
    CoIconButton* m_undoAllButton = nullptr;
    CoIconButton* m_undoButton = nullptr;
    CoIconButton* m_redoButton = nullptr;
    CoIconButton* m_applyButton = nullptr;
};
