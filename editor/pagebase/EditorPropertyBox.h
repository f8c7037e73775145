#pragma once

#include "editor/core/ActionProperty.h"

#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class EditorArea;
class EditorPropertyWidget;
class QKeySequence;
class QVBoxLayout;

// The box at the right edge of the work area in which the open filter page stands. It makes
// each page once by action name, keeps it for the life of the area, shows one page at a time
// and relays the editor's keys, cancel requests and the page's busy state.
class EditorPropertyBox : public QFrame {
    Q_OBJECT
public:
    using PageFactory = std::function<EditorPropertyWidget*(const QString& id, EditorArea* area, QWidget* parent)>;

    explicit EditorPropertyBox(EditorArea* area);
    ~EditorPropertyBox() override;

    // Pages come from the filter page factory unless another maker is handed in.
    void setPageFactory(PageFactory factory);

    EditorPropertyWidget* page(const QString& id);
    QString pageName(EditorPropertyWidget* page) const;
    EditorPropertyWidget* currentPage() const { return m_currentPage; }
    bool isCurrentPageRunning() const { return m_currentPageRunning; }
    int availableHeight() const { return m_availableHeight; }

    bool pressCompare(bool down);
    bool handleShortcut(const QKeySequence& sequence);
    bool closeOnEscape();
    void setMargins(int right, int top);
    // The least size of every page: the side menu's size while it shows, so that an open
    // page covers the whole menu; empty otherwise.
    void setLeastPageSize(const QSize& size);

    QSize sizeHint() const override;

signals:
    void propertyWidgetVisibilityChanged(QString id, bool visible);
    void propertyWidgetTaskChanged(bool running);
    void infoUpdated(QString type, QVariant value);
    // A page asks to reopen the page of an action taken from the history.
    void menuSelected(QString id, ActionProperty property, bool keepRedoHistory);

public slots:
    void showPropertyWidget(QString id, ActionProperty definedProperty);
    void showPropertyWidget(QString id);
    void togglePropertyWidget(QString id, ActionProperty definedProperty);
    void togglePropertyWidget(QString id);
    void hidePropertyWidget();
    void cancelProcessing();
    void onVisibilityChanged(bool visible);
    void onTaskChanged(bool running);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutForAreaSize();
    void placeBox();
    void applyBoxHeight();
    void updateSize();
    // Deactivates and forgets the current page; ends its running state.
    void releaseCurrentPage();

    EditorArea* m_area;
    int m_rightMargin = 0;
    int m_topMargin = 0;
    int m_availableHeight = 0;
    QSize m_leastPageSize;
    QFrame* m_innerFrame = nullptr;
    QVBoxLayout* m_innerLayout = nullptr;
    QHash<QString, EditorPropertyWidget*> m_pages;
    EditorPropertyWidget* m_currentPage = nullptr;
    bool m_currentPageRunning = false;
    PageFactory m_factory;
};
