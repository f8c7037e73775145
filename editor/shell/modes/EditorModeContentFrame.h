#pragma once

#include <QFrame>

class QHBoxLayout;
class QPropertyAnimation;

// A window onto the strip [first | second] that slides between the two widgets; the object
// mode switches its collapsed and expanded bar with it.
class EditorModeContentFrame : public QFrame {
    Q_OBJECT
    Q_PROPERTY(double animationFactor READ animationFactor WRITE setAnimationFactor)
public:
    static constexpr int Duration = 300;

    explicit EditorModeContentFrame(QWidget* parent = nullptr);

    void setWidgets(QWidget* first, QWidget* second);
    void showFirst();
    void showSecond();

    double animationFactor() const { return m_factor; }
    void setAnimationFactor(double factor);

    QFrame* innerFrame() const { return m_inner; }
    QPropertyAnimation* animation() const { return m_animation; }
    int currentWidth() const { return m_currentWidth; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the running slide where it would have ended.
    void snap();

    QFrame* m_inner = nullptr;
    QHBoxLayout* m_innerLayout = nullptr;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
    int m_firstWidth = 0;
    int m_secondWidth = 0;
    int m_currentWidth = 0;
    QPropertyAnimation* m_animation = nullptr;
    double m_factor = 0.0;
    int m_direction = 1;
};
