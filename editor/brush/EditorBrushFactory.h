#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QRectF>
#include <QVariantMap>

class EditorBrush;

// The brush mode's tools by id (1 to 17; 18, the freckle removal, only in testing mode). It
// parents every tool and re-emits the tools' signals as its own.
class EditorBrushFactory : public QObject {
    Q_OBJECT
public:
    explicit EditorBrushFactory(QObject* parent = nullptr);
    ~EditorBrushFactory() override;

    // Takes the tool under id (its toolId is set; a tool already under that id is deleted).
    void addTool(int id, EditorBrush* tool);
    EditorBrush* tool(int id) const;
    // The tools in ascending id order.
    QList<EditorBrush*> tools() const;
    // The same lookups under the names the brush dialog uses.
    QList<EditorBrush*> brushes() const { return tools(); }
    EditorBrush* brush(int type) const { return tool(type); }
    // The paint tool (type 3), built first.
    EditorBrush* paintTool() const { return m_paint; }

signals:
    void parameterChanged();
    void rectUpdated(QRectF rect);
    void brushSizeChanged(int value);
    void workerProcessRequested(QVariantMap parameters);
    void waitingChanged(bool waiting);

private:
    QMap<int, EditorBrush*> m_tools;
    EditorBrush* m_paint = nullptr;
};
