#pragma once

#include <QFrame>
#include <QList>

class EditorBrush;
class QVBoxLayout;

// The option pages of the brush tools, one per tool (tagged "_brushType" = tool id), of which
// only the current tool's is shown.
class EditorBrushControlFrame : public QFrame {
    Q_OBJECT
public:
    EditorBrushControlFrame(const QList<EditorBrush*>& tools, QWidget* parent = nullptr);
    ~EditorBrushControlFrame() override;

    // Shows the pages of the tool and hides the others; whether the tool has one.
    bool showBrushType(int type);
    int currentTool() const { return m_current; }
    // The page of the tool, null when it has none.
    QWidget* page(int id) const;
    // As wide as the widest page, shown or not: the panel keeps one width for every tool.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QVBoxLayout* m_layout = nullptr;
    QList<QWidget*> m_pages;
    int m_current = 0;
};
