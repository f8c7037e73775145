#pragma once

#include "editor/shell/sidemenu/QuickMenuSection.h"

#include <QFrame>

class QAction;
class QHBoxLayout;

// The quick menu's body: titled sections of text buttons in up to two columns (nine sections
// fill the first). A click hands back the button's action; the frame never triggers it.
class EditorQuickMenuFrame : public QFrame {
    Q_OBJECT
public:
    // Sections after this many go to the second column.
    static constexpr int FirstColumnSections = 9;

    explicit EditorQuickMenuFrame(QWidget* parent = nullptr);

    // Builds the columns, labels and buttons; called once per frame.
    void setMenus(const QuickMenuSectionList& sections);
    QuickMenuSectionList menus() const { return m_sections; }

signals:
    void clicked(QAction* action);

private slots:
    void onButtonClicked();

private:
    QuickMenuSectionList m_sections;
};
