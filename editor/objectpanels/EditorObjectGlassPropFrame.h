/*
 * Declares a panel that edits one magnifier item through a shape list, a colour button and slider
 * and spin box pairs for angle, scale and border. setItem() takes the item to edit, and
 * addGlassObject() takes a control and hands back an item. The public slots receive the changes of
 * the widgets and of the item, and lastState() gives the kept style as a map of values.
 */
#pragma once

#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListItem.h"
#include "editor/objectpanels/EditorObjectPropFrame.h"

#include <QPointer>
#include <QVariantMap>

class CoColorButton;
class CoImageListWidget;
class CoSlider;
class EditorObjectControlItem;
class EditorObjectGlassItem;
class QLabel;
class QSpinBox;

// The property frame of magnifier objects: the lens shape, angle, magnification and, for the
// built-in shapes, the border. It keeps the style of the magnifier last edited and gives it to
// every new one.
class EditorObjectGlassPropFrame : public EditorObjectPropFrame {
    Q_OBJECT
public:
    // Shows each entry's thumbnail (its data) while its file path is the shape reference.
    class ListItemDelegate : public CoImageListFileItemDelegate {
    public:
        explicit ListItemDelegate(QObject* parent = nullptr);
        void paint(QPainter* painter, const QString& filePath, const QVariant& data, const QSize& pixelSize,
                   const QRect& target, bool selected) override;
    };

    EditorObjectGlassPropFrame(const QString& category, void* host, QWidget* parent = nullptr);
    ~EditorObjectGlassPropFrame() override;

    void setItem(EditorObjectGlassItem* item);
    EditorObjectGlassItem* addGlassObject(EditorObjectControlItem* control);
    void saveLastState();

    // Static, so the key of a category can be worked out without building a frame.
    static QString lastStateKey(const QString& category);
    EditorObjectGlassItem* item() const { return m_item; }
    // Returned by value: changing the map a caller receives leaves the frame's own state as it
    // was.
    QVariantMap lastState() const { return m_lastState; }
    CoImageListWidget* listWidget() const { return m_list; }
    CoSlider* angleSlider() const { return m_angleSlider; }
    CoSlider* scaleSlider() const { return m_scaleSlider; }
    CoSlider* borderSlider() const { return m_borderSlider; }
    QSpinBox* angleBox() const { return m_angleBox; }
    QSpinBox* scaleBox() const { return m_scaleBox; }
    QSpinBox* borderBox() const { return m_borderBox; }
    CoColorButton* colorButton() const { return m_colorButton; }
    QLabel* borderLabel() const { return m_borderLabel; }
    QLabel* colorLabel() const { return m_colorLabel; }

public slots:
    void updateState();
    // The angle comes as a double while QSpinBox holds whole numbers, so 12.5 cannot appear in the
    // angle box as it is.
    void onAngleChanged(double angle);
    void onItemDestroyed();
    void onFileSelected(QString filePath, bool doubleClick);
    void onSliderValueChanged(int value);
    void onColorChanged(QColor color);

private:
    void loadShapeList();
    void updateRowVisibility(const QString& shapeFile);

    QString m_category;
    // Guarded pointer: it turns null when the item is deleted elsewhere, so item() may return null
    // at any time.
    QPointer<EditorObjectGlassItem> m_item;
    QVariantMap m_lastState;
    bool m_updating = false;
    CoImageListWidget* m_list = nullptr;
    CoSlider* m_angleSlider = nullptr;
    CoSlider* m_scaleSlider = nullptr;
    CoSlider* m_borderSlider = nullptr;
    QSpinBox* m_angleBox = nullptr;
    QSpinBox* m_scaleBox = nullptr;
    QSpinBox* m_borderBox = nullptr;
    QLabel* m_borderLabel = nullptr;
    QLabel* m_colorLabel = nullptr;
    CoColorButton* m_colorButton = nullptr;
};
