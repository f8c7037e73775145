#pragma once

#include <QFrame>
#include <QPointer>
#include <QSize>

class CoIconButton;
class CoSliderBox;
class CoTabWidget;
class EditorMaskItem;
class QKeySequence;

// The mask controls under a filter page's settings: the switch that turns masking on, the
// choice of the three gradient shapes or the brush, the brush's tip, paint, erase, fill, clear,
// size and hardness, invert and show-mask, and a menu with copy, paste and the mask history.
// It drives one mask item, which it does not own.
class EditorMaskControlFrame : public QFrame {
    Q_OBJECT
public:
    // Ids of the mode tabs (modeTabs) and of the brush buttons (brushTabs).
    enum ModeId { CircularMode = 0, LinearMode = 1, ReflectedMode = 2, BrushMode = 3, MenuButton = 4 };
    enum BrushId { ShapeButton = 0, PaintTab = 1, EraseTab = 2, FillButton = 3, ClearButton = 4 };

    EditorMaskControlFrame(EditorMaskItem* item, QWidget* parent = nullptr);
    ~EditorMaskControlFrame() override;

    EditorMaskItem* maskItem() const;
    void setStartInBrushMode(bool on) { m_startInBrushMode = on; }
    bool startInBrushMode() const { return m_startInBrushMode; }
    void activate(const QSize& size, bool on);
    void deactivate();
    QSize imageSize() const { return m_imageSize; }
    void setSourceImage(const QImage& image);
    void setMaskBitmap(const QImage& image);
    void hideEnableButtons();
    bool keyPressed(const QKeySequence& sequence);
    bool isMaskOn() const;
    void updateState();
    void updateShapeIcon();

    CoIconButton* enableLabel() const { return m_enableLabel; }
    CoIconButton* enableButton() const { return m_enableButton; }
    QFrame* contentFrame() const { return m_contentFrame; }
    CoTabWidget* modeTabs() const { return m_modeTabs; }
    QFrame* brushFrame() const { return m_brushFrame; }
    CoTabWidget* brushTabs() const { return m_brushTabs; }
    CoSliderBox* sizeSlider() const { return m_sizeSlider; }
    CoSliderBox* hardnessSlider() const { return m_hardnessSlider; }
    CoIconButton* invertButton() const { return m_invertButton; }
    CoIconButton* showMaskButton() const { return m_showMaskButton; }

signals:
    void stateChanged(bool activated);

public slots:
    void compareImage(bool on);

private slots:
    void onButtonClicked();
    void onEnableButtonToggled(bool checked);
    void onModeButtonToggled(int id);
    void onBrushModeButtonClicked(int id);
    void onSliderValueChanged(double value);
    void onMaskLoaded();
    void onMaskOnChanged(bool on);
    void onBrushShapeChanged(QString shape, int angle);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString enableText() const;
    void showMenu();
    void showHistoryPopup();

    bool m_startInBrushMode = false;
    QPointer<EditorMaskItem> m_item;
    CoIconButton* m_enableLabel = nullptr;
    CoIconButton* m_enableButton = nullptr;
    QFrame* m_contentFrame = nullptr;
    CoTabWidget* m_modeTabs = nullptr;
    QFrame* m_brushFrame = nullptr;
    CoTabWidget* m_brushTabs = nullptr;
    CoSliderBox* m_sizeSlider = nullptr;
    CoSliderBox* m_hardnessSlider = nullptr;
    CoIconButton* m_invertButton = nullptr;
    CoIconButton* m_showMaskButton = nullptr;
    QSize m_imageSize;
};
