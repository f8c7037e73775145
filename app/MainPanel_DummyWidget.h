#pragma once

#include <QPointer>
#include <QWidget>

// Splitter item of the main panel: reports the size hints of the widget it wraps, so the
// splitter sizes the left side by the browser even while the browser floats elsewhere.
class MainPanel_DummyWidget : public QWidget {
    Q_OBJECT
public:
    explicit MainPanel_DummyWidget(QWidget* parent = nullptr)
        : QWidget(parent)
    {
    }

    void setWrappedWidget(QWidget* widget) { m_wrapped = widget; }
    QWidget* wrappedWidget() const { return m_wrapped; }

    QSize sizeHint() const override { return m_wrapped ? m_wrapped->sizeHint() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override
    {
        return m_wrapped ? m_wrapped->minimumSizeHint() : QWidget::minimumSizeHint();
    }

private:
    QPointer<QWidget> m_wrapped;
};
