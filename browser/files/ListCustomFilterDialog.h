/*
 * Declares a dialog that is used in three steps: construct it, call setup() with the folder's
 * items, counts and current map, then read filter() once it is accepted. The widgets are created
 * in the constructor and serve as the only store of the edited values, so filter() reflects what
 * they show at that moment.
 */
#pragma once

#include "browser/thumbnails/FileItem.h"
#include "common/widgets/CoDialog.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>

class ImageFileModelFilter;
class ListRatingFrame;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;

// Edits the custom filter's parameter map, showing for every choice how many of the folder's
// items have it and, live, how many items the edited filter lets through.
class ListCustomFilterDialog : public CoDialog {
    Q_OBJECT
public:
    explicit ListCustomFilterDialog(QWidget* parent = nullptr);

    // The counts are keyed by criterion id for the check boxes and are handed on unchanged to the
    // rating frame.
    void setup(const QList<FileItem>& items, const QMap<int, int>& counts, const QVariant& current);
    QVariant filter() const;

    // The accessors return widgets that belong to the dialog; callers must not delete them.
    QLineEdit* prefixEdit() const { return m_prefixEdit; }
    QLineEdit* suffixEdit() const { return m_suffixEdit; }
    QLineEdit* containsEdit() const { return m_containsEdit; }
    QLabel* prefixCount() const { return m_prefixCount; }
    QLabel* suffixCount() const { return m_suffixCount; }
    QLabel* containsCount() const { return m_containsCount; }
    QComboBox* keywordIncludeCombo() const { return m_includeCombo; }
    QComboBox* keywordExcludeCombo() const { return m_excludeCombo; }
    QList<QCheckBox*> checkBoxes() const { return m_checkBoxes; }
    ListRatingFrame* ratingFrame() const { return m_ratingFrame; }
    QComboBox* dateCombo() const { return m_dateCombo; }
    QComboBox* cameraCombo() const { return m_cameraCombo; }
    QLabel* resultLabel() const { return m_resultLabel; }
    QDialogButtonBox* buttonBox() const { return m_buttonBox; }

private slots:
    void onValueChanged();
    void onResetButtonClicked();

private:
    QCheckBox* addCheckBox(QWidget* parent, const QString& text, int id);
    void fillDates();
    void fillCameras();
    void restore(const QVariantMap& map);

    QLineEdit* m_prefixEdit = nullptr;
    QLabel* m_prefixCount = nullptr;
    QLineEdit* m_suffixEdit = nullptr;
    QLabel* m_suffixCount = nullptr;
    QLineEdit* m_containsEdit = nullptr;
    QLabel* m_containsCount = nullptr;
    QComboBox* m_includeCombo = nullptr;
    QComboBox* m_excludeCombo = nullptr;
    // Filled by addCheckBox(); each box carries its id in the "_filter" property.
    QList<QCheckBox*> m_checkBoxes;
    ListRatingFrame* m_ratingFrame = nullptr;
    QComboBox* m_dateCombo = nullptr;
    QComboBox* m_cameraCombo = nullptr;
    QLabel* m_resultLabel = nullptr;
    QDialogButtonBox* m_buttonBox = nullptr;
    // Copy of the list given to setup(), filtered again at each change.
    QList<FileItem> m_items;
    // Child of the dialog, used for accepts() and not for counting.
    ImageFileModelFilter* m_filter = nullptr;
    // While true, onValueChanged() returns without doing anything.
    bool m_updating = false;
};
