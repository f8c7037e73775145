#pragma once

#include "editor/shell/panels/EditorPanel.h"

#include <memory>

class EditorFramePropWidget;
class EditorImageItem;

// Least form of the frames, shapes and borders panel: it keeps its own image item whose state
// is the decoration chosen, and a command, "change" or "merge", saying how apply uses it. Its
// frames tab picks the frame onto that item.
class EditorDecorationPanel : public EditorPanel {
    Q_OBJECT
public:
    EditorDecorationPanel(QWidget* host, const QMargins& margins, int type);
    ~EditorDecorationPanel() override;

    QString command() const { return m_command; }
    void setCommand(const QString& command) { m_command = command; }
    EditorImageItem* decorationItem() const { return m_item.get(); }
    EditorFramePropWidget* frames() const { return m_frames; }

public slots:
    void onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult) override;
    void onAccepted();

protected:
    void preparePanel() override;

private:
    std::unique_ptr<EditorImageItem> m_item;
    EditorFramePropWidget* m_frames = nullptr;
    QString m_command = QStringLiteral("change");
};
