#pragma once

#include <QFrame>
#include <QList>
#include <QPair>

class CoScrollArea;
class TutorialContentFrame;
class TutorialListWidget;

// The intro page's content: the tutorial groups' icon grids on the left and the card column
// on the right, centred together; the left column hides when the page is too narrow.
class TutorialFrame : public QFrame {
    Q_OBJECT
public:
    explicit TutorialFrame(QWidget* parent = nullptr);

    TutorialContentFrame* contentFrame() const { return m_content; }
    CoScrollArea* leftScrollArea() const { return m_leftArea; }
    CoScrollArea* rightScrollArea() const { return m_rightArea; }
    QList<TutorialListWidget*> lists() const;
    int offsetOf(const TutorialListWidget* list) const;

public slots:
    void onListSelected(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateOffsets();

    CoScrollArea* m_leftArea = nullptr;
    QWidget* m_leftWidget = nullptr;
    CoScrollArea* m_rightArea = nullptr;
    TutorialContentFrame* m_content = nullptr;
    QList<QPair<TutorialListWidget*, int>> m_records;
};
