#pragma once

#include "common/widgets/CoPopup.h"

#include <QFrame>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariantMap>

class CoIconButton;
class CoScrollArea;
class CollagePropFrame;
class CollageTemplateListFrame;
class CollageWidget;
class EditorObjectControlItem;
class EditorObjectItem;
class EditorObjectPropertyDialog;
class QAbstractButton;
class QButtonGroup;
class QPropertyAnimation;

// The right-hand column of the Collage page: canvas settings, the index buttons and the
// template list, and the insert button for objects. It owns the page's object dialog and
// renders the collage for saving, sharing and printing.
class CollageControlFrame : public QFrame {
    Q_OBJECT
public:
    CollageControlFrame(CollageWidget* page, QWidget* parent = nullptr);
    ~CollageControlFrame() override;

    bool applyProject(const QVariantMap& project);
    // The project map applyProject reads: the property frame's part and the objects over it.
    QVariantMap projectMap() const;
    // The whole collage with its objects, empty regions left transparent.
    QImage renderCollage();
    // One region's picture without objects; null when there is no such region.
    QImage regionImage(int region);
    void saveCollage();

    EditorObjectPropertyDialog* objectDialog();
    void placeObjectDialog();
    bool hasObjectDialog() const { return m_objectDialog; }

    CollagePropFrame* propFrame() const { return m_propFrame; }
    CollageTemplateListFrame* listFrame() const { return m_listFrame; }
    CoScrollArea* scrollArea() const { return m_scrollArea; }
    QButtonGroup* indexButtons() const { return m_indexButtons; }
    CoIconButton* insertButton() const { return m_insertButton; }
    QPropertyAnimation* scrollAnimation() const { return m_scrollAnimation; }
    // The open object menu, null when it is closed.
    CoPopup* objectMenu() const { return m_objectMenu; }
    bool isLoading() const { return m_loading; }

    // The name proposed for a saved collage in a format: "collage." and its first extension.
    static QString proposedFileName(const QString& format);
    // "Collage/SaveFormat", or "png" when that cannot be written.
    static QString savedFormat();

signals:
    void contextMenuRequested(QPoint globalPos);

public slots:
    void processVisibilityChange(bool visible);
    void onButtonClicked();
    void onObjectAddButtonClicked();
    void onSelectionChanged(QList<EditorObjectItem*> itemList);
    void onIndexButtonClicked(QAbstractButton* button);
    void onScrollChanged(int value);

private:
    // "The file could not be saved." with the reason, in a message box over the page.
    void showSaveFailure(const QString& why);
    void scrollTo(int value);
    void addClipboardObjects();

    CollageWidget* m_page = nullptr;
    EditorObjectControlItem* m_objectLayer = nullptr;
    CollagePropFrame* m_propFrame = nullptr;
    QButtonGroup* m_indexButtons = nullptr;
    CoScrollArea* m_scrollArea = nullptr;
    CollageTemplateListFrame* m_listFrame = nullptr;
    CoIconButton* m_insertButton = nullptr;
    QPropertyAnimation* m_scrollAnimation = nullptr;
    EditorObjectPropertyDialog* m_objectDialog = nullptr;
    QPointer<CoPopup> m_objectMenu;
    bool m_loading = false;
};
