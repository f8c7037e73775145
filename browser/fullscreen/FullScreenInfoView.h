#pragma once

#include <QFrame>

class QLabel;
namespace IMG {
class ImageInfo;
}

// The three-line caption at the bottom centre of the full-screen view: name, facts, shooting values.
class FullScreenInfoView : public QFrame {
    Q_OBJECT
public:
    explicit FullScreenInfoView(QWidget* parent = nullptr);

    void setInfo(const IMG::ImageInfo& info);
    int lineHeight() const;
    QString nameLine() const;
    QString factsLine() const;
    QString shootingLine() const;

    static QString shootingText(const IMG::ImageInfo& info);

signals:
    void geometryChanged();

private:
    QLabel* m_name = nullptr;
    QLabel* m_facts = nullptr;
    QLabel* m_shooting = nullptr;
};
