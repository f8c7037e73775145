#pragma once

#include <QFrame>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>

class CoIconButton;
class CoPopup;
class QComboBox;
class QGridLayout;
class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

// One field of the metadata edit dialog: its title, the mode chooser used for several files
// (0 leave as is, 1 edit, 2 delete), the "..." button that lists the values found in the files,
// a status line and the modified mark. Subclasses put their editor into editorGrid().
class MetaDataEditBaseFrame : public QFrame {
    Q_OBJECT
public:
    explicit MetaDataEditBaseFrame(const QString& title, QWidget* parent = nullptr);

    virtual int kind() const { return 0; }
    virtual void setSingleFile(bool single);
    // Delete always changes the field and leave never; edit does for several files or when the
    // editor differs from what was loaded.
    bool isModified() const;
    bool isMultiple() const { return m_multiple; }
    // The value handed back for the field; the empty value of its kind outside the edit mode.
    virtual QVariant value() const = 0;

public slots:
    virtual void modeChanged(int mode);
    virtual void showMoreMenu();

public:
    // The merged values: value text to {"count", "data"}.
    virtual void setValues(const QVariantMap& values) = 0;

    int mode() const { return m_mode; }
    // Shows the text under the editor; an empty text hides the line.
    void setStatusText(const QString& text);
    // Applies the chooser's current mode as a user's choice would.
    void applyMode();

    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* editorTitleLabel() const { return m_editorTitleLabel; }
    QComboBox* modeComboBox() const { return m_modeComboBox; }
    CoIconButton* moreButton() const { return m_moreButton; }
    CoIconButton* modifiedMark() const { return m_modifiedMark; }
    QLabel* statusLabel() const { return m_statusLabel; }
    // The open more list, null when none is shown.
    CoPopup* popup() const;

signals:
    void changed();

public slots:
    void emitChanged();
    void onComboBoxChanged(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // In the edit mode, for one file: the editor's value is not the loaded one.
    virtual bool editorDiffers() const = 0;

    QGridLayout* editorGrid() const { return m_editorGrid; }
    // The editor title and the modified mark sit at the top of a tall editor.
    void alignEditorRowTop();
    void setHasMoreList(bool has) { m_hasMoreList = has; }
    bool hasMoreList() const { return m_hasMoreList; }
    // The more list under the "..." button. With buttons: "add" and replace, wired to receiver's
    // onListButtonClicked(). Returns the list; the popup deletes itself when closed.
    QListView* openListPopup(QStandardItemModel* model, bool withButtons, bool wordWrap, bool currentFirst);
    void hidePopup();

    // The files hold more than one value.
    bool m_multiple = false;

private:
    QLabel* m_titleLabel = nullptr;
    QLabel* m_editorTitleLabel = nullptr;
    QComboBox* m_modeComboBox = nullptr;
    CoIconButton* m_moreButton = nullptr;
    QGridLayout* m_editorGrid = nullptr;
    QLabel* m_statusLabel = nullptr;
    CoIconButton* m_modifiedMark = nullptr;
    bool m_hasMoreList = true;
    int m_mode = 0;
    QGridLayout* m_grid = nullptr;
    QPointer<CoPopup> m_popup;
};
