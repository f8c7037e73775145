#pragma once

#include <QFrame>

class CoIconButton;
class QFrame;

// A collapsible section of the batch settings panel: a title button that opens and closes the
// content, and a check mark that lights up while the section changes the photo.
class BatchControlGroupFrame : public QFrame {
    Q_OBJECT
public:
    BatchControlGroupFrame(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    CoIconButton* titleButton() const { return m_titleButton; }
    CoIconButton* checkMark() const { return m_mark; }
    bool isModified() const;

signals:
    void clicked();

public slots:
    void setModified(bool modified);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void onButtonClicked();

private:
    QFrame* m_titleFrame = nullptr;
    CoIconButton* m_titleButton = nullptr;
    CoIconButton* m_mark = nullptr;
    QWidget* m_content = nullptr;
};
