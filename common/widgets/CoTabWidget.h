#pragma once

#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class CoIconButton;
class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLayout;
class QStackedWidget;
class QVBoxLayout;

// Tab control addressed by caller-chosen ids: a bar of checkable icon buttons, in one row
// or in a grid of a fixed number of columns, over a stack of pages. The bar's buttons
// carry "_tab", "_first", "_last", "_nobottomborder" and "_forcetransparent" for the style
// sheets. Action buttons in the bar report clicks through the same signal without
// switching the tab.
class CoTabWidget : public QWidget {
    Q_OBJECT
public:
    // columns <= 0: one horizontal row; otherwise a grid of that many columns.
    explicit CoTabWidget(int columns = 0, QWidget* parent = nullptr);

    void addTab(int id, const QString& text, QWidget* page = nullptr, int stretch = 0);
    void addIconTab(int id, const QString& iconName, QWidget* page = nullptr, int stretch = 0);
    // folderAndName: the image folder and the icon name; any other length adds nothing.
    void addIconTab(int id, const QStringList& folderAndName, QWidget* page = nullptr, int stretch = 0);
    void addButton(int id, const QString& iconName, int stretch = 0);
    void addStretch(int stretch = 0);
    void addSpacing(int pixels);
    void setWidget(int id, QWidget* page);

    void setCurrentId(int id, bool silent = false);
    int currentId() const;
    int count() const;
    // The bar's button of the id (the checked tab for a negative id), for anchoring popups.
    QWidget* widget(int id = -1) const;
    QWidget* page(int id = -1) const;

    // id -1: every button of the bar; another negative id: the checked tab.
    void setTabProperty(int id, const char* name, const QVariant& value);
    void setTabLast(int id, bool last);
    void appendTabStyleSheet(int id, const QString& text);
    void setTabTransparent(int id, bool transparent);
    void setTabVisible(int id, bool visible);
    // Any negative id: the checked tab.
    void setTabIconName(int id, const QString& name);
    void setTabToolTip(int id, const QString& text);
    // Tab buttons only; nothing for a negative id.
    void setTabText(int id, const QString& text);
    // id -1: the whole page stack.
    void setPageEnabled(int id, bool enabled);

    void setFramed(bool framed);
    void setPagesVisible(bool visible);

    int columns() const { return m_columns; }
    QButtonGroup* buttonGroup() const { return m_group; }
    QStackedWidget* stack() const { return m_stack; }
    QGroupBox* frameBox() const { return m_frameBox; }
    QLayout* tabBarLayout() const;

signals:
    void valueChanged(int id);

private slots:
    void onValueChanged(int id);
    void onButtonClicked();

private:
    // Makes the button a checkable tab of the page; icon tabs take the tab colours and stretch the icon.
    void placeTab(int id, CoIconButton* button, QWidget* page, int stretch, bool iconTab);
    void placeButton(int id, QAbstractButton* button, int stretch, bool tab);
    void recordPage(int id, QWidget* page);
    void updateBorders(bool visibleOnly);
    QList<QAbstractButton*> targets(int id) const;
    QAbstractButton* checkedOrRecorded(int id) const;
    static void repolish(QWidget* widget);
    static void setLookProperty(QWidget* widget, const char* name, const QVariant& value);

    int m_columns = 0;
    QButtonGroup* m_group = nullptr;
    QStackedWidget* m_stack = nullptr;
    QGroupBox* m_frameBox = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QMap<int, int> m_pageIndex;
    QMap<int, QAbstractButton*> m_buttons;
};
