#pragma once

#include "common/pickers/CoBrush.h"

#include <QString>
#include <QWidget>

class CoBrushButton;
class CoSlider;
class EditorImageItem;
class EditorShapeListWidget;
class QButtonGroup;

// The shapes tab of the decoration panel: the shape list, three fit modes, two flips, the
// margin and the background around the shape. Drives the panel's preview item, which holds
// the shape state; the page only mirrors it in syncFromItem.
class EditorShapePropWidget : public QWidget {
    Q_OBJECT
public:
    EditorShapePropWidget(EditorImageItem* item, QObject* view, QWidget* parent = nullptr);

    void buildList();
    void resetSelection();
    QString currentShape() const;
    void selectShape(const QString& path);
    void syncFromItem();

    QSize sizeHint() const override;

    QObject* view() const { return m_view; }
    EditorShapeListWidget* list() const { return m_list; }
    CoBrushButton* brushButton() const { return m_brushButton; }
    CoSlider* marginSlider() const { return m_marginSlider; }
    QButtonGroup* stretchGroup() const { return m_stretchGroup; }

signals:
    void accepted();

public slots:
    void onShapeFileSelected(QString shapeFile, bool doubleClick);
    void onStretchButtonClicked(int id);
    void onMarginChaged(int value);
    void onFlipButtonClicked();
    void onBrushChanged(CoBrush brush);

private:
    QObject* m_view = nullptr;
    EditorImageItem* m_item = nullptr;
    CoBrushButton* m_brushButton = nullptr;
    CoSlider* m_marginSlider = nullptr;
    QButtonGroup* m_stretchGroup = nullptr;
    EditorShapeListWidget* m_list = nullptr;
};
