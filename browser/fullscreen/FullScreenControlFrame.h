#pragma once

#include <QFrame>
#include <QHash>

class CoIconButton;
class QAbstractButton;
class QHBoxLayout;
class CoSlider;
class QLabel;

// The control row of the full-screen view and of the loupe page. It does no work itself:
// every button becomes one command word, and the owner keeps its state current.
class FullScreenControlFrame : public QFrame {
    Q_OBJECT
public:
    explicit FullScreenControlFrame(QWidget* parent = nullptr);

    QHBoxLayout* extraLayout() const { return m_extraLayout; }
    void clickOptionButton();
    void updateScaleText(int scale);
    static QString scaleText(int scale);

    QLabel* scaleLabel() const { return m_scaleText; }
    CoSlider* scaleSlider() const { return m_slider; }
    // The button that emits a command word (for tests and key handling).
    QAbstractButton* button(const QString& command) const;

signals:
    void scaleSliderPressed();
    void scaleSliderReleased();
    void scaleSliderChanged(int value);
    void commandRequested(QString cmd, QWidget* widget);

public slots:
    void updateScale(int scale);
    void updateScaleRange(int minScale, int maxScale, int scale);
    void updateFitButton(int fitMode);
    void updateFlagButtons(QString path);
    void onButtonClicked();

private:
    CoIconButton* addButton(QHBoxLayout* layout, const QString& icon, const QString& tip, const QString& command,
                            bool checkable = false);
    QFrame* separator();

    QLabel* m_scaleText = nullptr;
    CoSlider* m_slider = nullptr;
    QHBoxLayout* m_extraLayout = nullptr;
    CoIconButton* m_fitOriginal = nullptr;
    CoIconButton* m_fitSmart = nullptr;
    CoIconButton* m_fitScreen = nullptr;
    CoIconButton* m_fitFull = nullptr;
    CoIconButton* m_option = nullptr;
    CoIconButton* m_unflag = nullptr;
    CoIconButton* m_pick = nullptr;
    CoIconButton* m_reject = nullptr;
    CoIconButton* m_share = nullptr;
    QHash<QAbstractButton*, QString> m_commands;
};
