#pragma once

#include "common/widgets/CoPopup.h"

#include <QModelIndex>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>

class EditorObjectTextItem;
class GraphicsView;
class QCheckBox;
class QPushButton;
class UserSetDatabase;
class UserSetListModel;
class UserSetListView;

// Lists the saved entries of one type, previews the current one on a text object, lets the user
// rename, reorder and delete entries, and hands the chosen entry's value back with the parts
// to apply ("text", "style", "position", joined with ",").
class UserSetListPopup : public CoPopup {
    Q_OBJECT
public:
    // optionWords: which of "text", "style", "position" get a check box (ticked at start).
    UserSetListPopup(int type, const QStringList& optionWords, const QVariantMap& defaultProperties,
                     QWidget* parent = nullptr, UserSetDatabase* store = nullptr);

    UserSetListView* listView() const { return m_list; }
    UserSetListModel* model() const { return m_model; }
    EditorObjectTextItem* previewItem() const { return m_previewItem; }
    GraphicsView* previewView() const { return m_preview; }
    QCheckBox* optionBox(const QString& word) const;
    QPushButton* renameButton() const { return m_renameButton; }
    QPushButton* moveUpButton() const { return m_upButton; }
    QPushButton* moveDownButton() const { return m_downButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* closeButtonWidget() const { return m_closeButton; }
    QPushButton* applyButton() const { return m_applyButton; }
    QVariant options() const { return m_options; }

    // The text object's properties as a new entry (its map under "object", the canvas it was
    // made on under "imageSize"); false when the store refused it.
    static bool saveTextItem(EditorObjectTextItem* item, const QString& name, const QSizeF& imageSize,
                             UserSetDatabase* store = nullptr);

signals:
    void selected(QString value, QVariant options);

public slots:
    void onListDoubleClicked(const QModelIndex& index);
    void onListCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onTextCheckBoxClicked();
    void onButtonClicked();

protected:
    // The preview fits the view as it is shown, not as it was built.
    void showEvent(QShowEvent* event) override;

private:
    void updateOptions();
    void updateButtons();
    void updatePreview();
    void renameCurrent(const QModelIndex& index);
    void selectRow(int row);

    UserSetListModel* m_model = nullptr;
    UserSetListView* m_list = nullptr;
    QCheckBox* m_textBox = nullptr;
    QCheckBox* m_styleBox = nullptr;
    QCheckBox* m_positionBox = nullptr;
    QPushButton* m_renameButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_applyButton = nullptr;
    GraphicsView* m_preview = nullptr;
    EditorObjectTextItem* m_previewItem = nullptr;
    QVariantMap m_defaultProperties;
    QVariant m_options;
};
