#pragma once

#include "common/widgets/CoImageListItem.h"
#include "common/widgets/CoPopup.h"

#include <QHash>
#include <QList>
#include <QString>

class CoImageListWidget;

// The picker of a new smart object's preset: the thumbnails of every smart preset in a grid,
// in the order of the folder's categories, with OK and Cancel. The owner reads selectedPath()
// (the chosen thumbnail file) after closed().
class EditorObjectSmartListPopup : public CoPopup {
    Q_OBJECT
public:
    explicit EditorObjectSmartListPopup(QWidget* parent = nullptr);

    QString selectedPath() const;
    CoImageListWidget* listWidget() const { return m_list; }
    bool isAccepted() const { return m_accepted; }

    // The list item of a preset file, and its group key (its name up to the first "-").
    static CoImageListItem presetItem(const QString& presetPath);
    static QString groupKey(const QString& name);

signals:
    void fileSelected(QString filePath);

public slots:
    void accept() override;
    void prepareShow();

private slots:
    void load();
    void onFileSelected(QString filePath, bool doubleClick);

private:
    static void scanPresetFolder(const QString& folder, QHash<QString, QList<CoImageListItem>>* table);

    CoImageListWidget* m_list = nullptr;
    bool m_accepted = false;
};
