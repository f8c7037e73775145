#pragma once

#include <QFrame>
#include <QPointer>

class CoIconButton;

// A side panel over the picture with the previous and next buttons against the screen edge.
class FullScreenSideView : public QFrame {
    Q_OBJECT
public:
    // side 0 puts the buttons at the right edge, any other value at the left edge.
    explicit FullScreenSideView(int side, QWidget* parent = nullptr);

    void setTopWidget(QWidget* widget);
    QWidget* topWidget() const { return m_topWidget; }
    CoIconButton* prevButton() const { return m_prev; }
    CoIconButton* nextButton() const { return m_next; }
    QSize sizeHint() const override;

signals:
    void prevClicked();
    void nextClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_side = 0;
    CoIconButton* m_prev = nullptr;
    CoIconButton* m_next = nullptr;
    QPointer<QWidget> m_topWidget;
};
