#pragma once

#include <QFrame>
#include <QPointer>

class EditorObjectItem;
class QButtonGroup;
class QSpinBox;

// The anchor of one object: nine anchor points of the canvas as radio buttons, and the offset
// from that anchor in canvas pixels.
class EditorObjectAnchorPropFrame : public QFrame {
    Q_OBJECT
public:
    explicit EditorObjectAnchorPropFrame(QWidget* parent = nullptr);

    // Hidden without an object or when the object has no anchor.
    void setItem(EditorObjectItem* item);
    void refresh();
    EditorObjectItem* item() const { return m_item; }
    QButtonGroup* buttonGroup() const { return m_group; }
    QSpinBox* xBox() const { return m_x; }
    QSpinBox* yBox() const { return m_y; }

signals:
    void requestCommitStateChange();

private slots:
    void onAnchorButtonClicked(int id);
    void onSpinBoxChanged(int value);

private:
    QPointer<EditorObjectItem> m_item;
    QButtonGroup* m_group = nullptr;
    QSpinBox* m_x = nullptr;
    QSpinBox* m_y = nullptr;
};
