#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

#include <QImage>
#include <QList>

class QButtonGroup;
class QFrame;

// A page keyed on one colour: picked on the photo (mode 0) or chosen with the other buttons of
// its mode group. Until a colour is chosen the page shows the photo and its options stay idle;
// while the mask is edited the key cannot change.
class EditorKeyColorPage : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorKeyColorPage(EditorArea* area, QWidget* parent = nullptr);

    void activate() override;
    QImage previewResultImage() override { return m_result; }
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;
    void maskStateChanged(bool activated) override;
    void onViewLeaveEvent(QEvent* event) override;
    void onSceneMouseEvent(QGraphicsSceneMouseEvent* event) override;

    QImage resultImage() const { return m_result; }
    int mode() const { return m_mode; }
    bool isPicked() const { return m_picked; }
    quint32 pickedColor() const { return m_pickedColor; }
    QButtonGroup* modeGroup() const { return m_modeGroup; }

public slots:
    void onButtonClicked();

protected:
    bool hasChoice() const { return m_mode != 0 || m_picked; }
    // Compare, reset, cancel and apply, each wired to onButtonClicked.
    void addPageButtons();
    // No key chosen: the picker checked, the options and buttons off.
    void setIdleControls();

    // A colour has just been picked on the photo.
    virtual void colorPicked() = 0;
    // The reset button has put the page back to idle.
    virtual void resetOptions() {}
    // The mask editing has ended.
    virtual void maskClosed() {}

    QButtonGroup* m_modeGroup = nullptr;
    // The key's controls, disabled while the mask is edited.
    QFrame* m_keyFrame = nullptr;
    // Enabled once the first result is in.
    QList<QWidget*> m_optionWidgets;
    // Apply hands no picture when the page reruns the filter from its history.
    bool m_appliesFromHistory = true;
    // The recorded property keeps a mask run's "makeMaskBitmapImage".
    bool m_recordsMaskRequest = false;
    int m_mode = 0;
    bool m_picked = false;
    quint32 m_pickedColor = 0;
    QImage m_result;
};
