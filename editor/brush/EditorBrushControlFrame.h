#pragma once

#include <QList>
#include <QWidget>

class EditorBrush;
class QVBoxLayout;

// The option pages of the brush tools, one per tool (tagged "_brushType" = tool id), of which
// only the current tool's is shown.
class EditorBrushControlFrame : public QWidget {
    Q_OBJECT
public:
    EditorBrushControlFrame(const QList<EditorBrush*>& tools, QWidget* parent = nullptr);
    ~EditorBrushControlFrame() override;

    void setCurrentTool(int id);
    int currentTool() const { return m_current; }
    // The page of the tool, null when it has none.
    QWidget* page(int id) const;

private:
    QVBoxLayout* m_layout = nullptr;
    QList<QWidget*> m_pages;
    int m_current = 0;
};
