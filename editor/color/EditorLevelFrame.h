#pragma once

#include "editor/color/ChannelHistory.h"
#include "editor/workers/Level.h"

#include <QFrame>
#include <QList>
#include <QPoint>
#include <QWidget>

class HistogramFrame;
class QDoubleSpinBox;
class QSpinBox;

// One row of level handles over 256 values from x = 8: the input row has black point,
// midtone and white point, the output row black and white.
class EditorLevelFrame_Slider : public QWidget {
    Q_OBJECT
public:
    enum Handle { None = -1, InputLow = 0, Midtone = 1, InputHigh = 2, OutputLow = 3, OutputHigh = 4 };

    EditorLevelFrame_Slider(bool input, QWidget* parent = nullptr);
    ~EditorLevelFrame_Slider() override;

    // The slider edits channel index of level. It asks the level for the channel each time: the
    // level's channels are shared with the copies the page sends away, and the next write gives
    // the level a fresh copy of them, so a pointer kept from before would edit the old one.
    void setChannel(Level* level, int index);
    Level::Channel* channel() const { return m_level ? m_level->channel(m_index) : nullptr; }
    bool isInput() const { return m_input; }
    int activeHandle() const { return m_active; }
    // Widget x of a value, as the handle is drawn.
    static double positionOf(float value) { return 8.0 + value * 256.0 / 255.0; }

signals:
    void valueChanged();
    void commit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    float handleValue(int handle) const;
    void moveActive(double x);

    Level* m_level = nullptr;
    int m_index = 0;
    bool m_input = true;
    QPoint m_pressPosition;
    int m_active = None;
};

// The levels editor: the source histogram, input and output sliders with their spin boxes,
// one channel at a time, with an undo history per channel.
class EditorLevelFrame : public QFrame {
    Q_OBJECT
public:
    explicit EditorLevelFrame(QWidget* parent = nullptr);
    ~EditorLevelFrame() override;

    void reset();
    void selectChannel(int channel);
    void setLevel(const Level& level);
    Level level() const { return m_level; }
    bool isChanged() const { return !m_level.isDefault(); }
    int currentChannel() const { return m_channel; }
    void undo();
    void redo();
    void resetChannel();
    int undoCount() const;
    int redoCount() const;

    HistogramFrame* histogramFrame() const { return m_histogram; }
    EditorLevelFrame_Slider* inputSlider() const { return m_inputSlider; }
    EditorLevelFrame_Slider* outputSlider() const { return m_outputSlider; }
    QSpinBox* inputLowBox() const { return m_inputLowBox; }
    QDoubleSpinBox* gammaBox() const { return m_gammaBox; }
    QSpinBox* inputHighBox() const { return m_inputHighBox; }
    QSpinBox* outputLowBox() const { return m_outputLowBox; }
    QSpinBox* outputHighBox() const { return m_outputHighBox; }

signals:
    void levelChanged();
    void levelStateChanged(int channel, int undoCount, int redoCount, bool canReset);

public slots:
    void onLevelValueChanged();
    void onLevelCommit();
    void onSpinBoxValueChanged();

private:
    using History = ChannelHistory<Level::Channel>;

    Level::Channel* current();
    void commit();
    void syncSpinBoxes();
    void emitState();
    void seedHistories();
    void pointSliders();

    HistogramFrame* m_histogram = nullptr;
    EditorLevelFrame_Slider* m_inputSlider = nullptr;
    EditorLevelFrame_Slider* m_outputSlider = nullptr;
    QSpinBox* m_inputLowBox = nullptr;
    QDoubleSpinBox* m_gammaBox = nullptr;
    QSpinBox* m_inputHighBox = nullptr;
    QSpinBox* m_outputLowBox = nullptr;
    QSpinBox* m_outputHighBox = nullptr;
    Level m_level;
    int m_channel = 0;
    History m_histories[4];
};
