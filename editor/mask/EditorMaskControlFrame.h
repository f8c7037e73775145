#pragma once

#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QSize>

class EditorMaskItem;
class QCheckBox;
class QKeySequence;

// The mask controls inside a filter page: an enable switch that activates or deactivates the work
// area's mask item. The brush and shape tools are not part of this form yet.
class EditorMaskControlFrame : public QFrame {
    Q_OBJECT
public:
    EditorMaskControlFrame(EditorMaskItem* item, QWidget* parent = nullptr);
    ~EditorMaskControlFrame() override;

    EditorMaskItem* maskItem() const;
    void setOptionFlag(bool on) { m_optionFlag = on; }
    bool optionFlag() const { return m_optionFlag; }
    void setImageSize(const QSize& size, bool on);
    QSize imageSize() const { return m_size; }
    void setSourceImage(const QImage& image);
    void setBitmap(const QImage& bitmap);
    QImage sourceImage() const { return m_sourceImage; }
    QImage bitmap() const { return m_bitmap; }
    void detach();
    void hideEnableSwitch();
    void compareImage(bool on) { m_comparing = on; }
    bool isComparing() const { return m_comparing; }
    bool handleShortcut(const QKeySequence& sequence);
    bool isMaskOn() const;
    QCheckBox* enableSwitch() const { return m_switch; }

signals:
    void stateChanged(bool on);

private slots:
    void onSwitchToggled(bool on);

private:
    QPointer<EditorMaskItem> m_item;
    QCheckBox* m_switch = nullptr;
    bool m_optionFlag = false;
    bool m_comparing = false;
    QSize m_size;
    QImage m_sourceImage;
    QImage m_bitmap;
};
