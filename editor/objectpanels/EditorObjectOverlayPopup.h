#pragma once

#include "common/widgets/CoPopup.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class EditorObjectItem;
class EditorObjectOverlayListWidget;
class QDialogButtonBox;
class QGridLayout;
class QWidget;

// Picks and tunes one overlay of the selected editor objects: the overlay browser with the
// controls of the chosen category below it, and reset, ok and cancel. Every change is written to
// all objects at once; cancel puts every object back as it was when the popup opened.
class EditorObjectOverlayPopup : public CoPopup {
    Q_OBJECT
public:
    EditorObjectOverlayPopup(const QList<EditorObjectItem*>& objects, const QString& key, QWidget* parent);
    ~EditorObjectOverlayPopup() override;

    EditorObjectOverlayListWidget* browser() const { return m_browser; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }
    // The page of a category ("overlay", "oldphoto", "dirt", "texture", "mask", "pattern").
    QWidget* page(const QString& name) const;
    // A page's control by its control name.
    template <typename T>
    T* control(const QString& pageName, const char* name) const
    {
        return qobject_cast<T*>(controlObject(pageName, name));
    }
    QVariantMap parameters() const;

signals:
    void requestEnterFastMode();
    void requestLeaveFastMode();
    void requestChangeAngle(double angle);

private slots:
    void onFileSelected(const QString& filePath, bool doubleClick);
    void onValueChanged();
    void onAccepted();
    void onRejected();
    void onRestore();

private:
    QObject* controlObject(const QString& pageName, const char* name) const;
    QWidget* addPage(QWidget* area, const QString& name);
    void buildOverlayPage(QWidget* area);
    void buildOldphotoPage(QWidget* area);
    void buildDirtPage(QWidget* area);
    void buildTexturePage(QWidget* area);
    void buildMaskPage(QWidget* area);
    void buildPatternPage(QWidget* area);
    void fillPages();
    void applyToObjects();
    void presetMaskFit();
    void resetControls();
    void updateResetButton();
    QList<EditorObjectItem*> liveObjects() const;

    QString m_key;
    QPointer<EditorObjectItem> m_reference;
    QList<QPointer<EditorObjectItem>> m_objects;
    EditorObjectOverlayListWidget* m_browser = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    QList<QVariantMap> m_savedStates;
    QList<int> m_savedShadowModes;
    QVariantMap m_pages;
};
