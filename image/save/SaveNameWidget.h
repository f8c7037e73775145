/*
 * Declares the widget that holds a SaveNameConfig value together with the radio buttons, line
 * edits and combo boxes that edit it. An owner loads settings with loadConfig(), listens for
 * configChanged() and reads the result back through config(). The page builders, the update slots
 * and the two flags are internal to keeping the value and the controls in step.
 */
#pragma once

#include "image/save/SaveConfig.h"

#include <QWidget>

// Forward declarations are enough for the pointers below. A source file that calls into a control
// through one of the accessors has to include that control's own header.
class CoTabWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// Edits a SaveNameConfig: a basic rule (keep, prefix, suffix, replace) on one tab, a pattern of
// name, date, time and number on the other, and a live example line below both.
class SaveNameWidget : public QWidget {
    Q_OBJECT
public:
    explicit SaveNameWidget(QWidget* parent = nullptr);

    void loadConfig(const QString& prefix, const QString& defaultPrefix, const QString& defaultSuffix);
    // Hands out a copy, so changing the result doesn't alter the widget. Call it again after a
    // change.
    SaveNameConfig config() const { return m_config; }
    bool validate();
    void setOriginalAllowed(bool allowed);
    void setFormat(const QString& format);

    // This accessor and those below lend plain pointers to the widget's own controls; callers must
    // not delete them.
    CoTabWidget* tabWidget() const { return m_tabs; }
    QRadioButton* originalRadio() const { return m_originalRadio; }
    QRadioButton* prefixRadio() const { return m_prefixRadio; }
    QRadioButton* suffixRadio() const { return m_suffixRadio; }
    QRadioButton* replaceRadio() const { return m_replaceRadio; }
    QLineEdit* basicPrefixEdit() const { return m_basicPrefixEdit; }
    QLineEdit* basicSuffixEdit() const { return m_basicSuffixEdit; }
    QLineEdit* replaceFromEdit() const { return m_replaceFromEdit; }
    QLineEdit* replaceToEdit() const { return m_replaceToEdit; }
    QLineEdit* prefixEdit() const { return m_prefixEdit; }
    QLineEdit* suffixEdit() const { return m_suffixEdit; }
    QComboBox* nameFormatCombo() const { return m_nameFormatCombo; }
    QComboBox* separatorCombo() const { return m_separatorCombo; }
    QComboBox* dateFormatCombo() const { return m_dateFormatCombo; }
    QComboBox* timeFormatCombo() const { return m_timeFormatCombo; }
    QComboBox* dateTypeCombo() const { return m_dateTypeCombo; }
    QComboBox* digitsCombo() const { return m_digitsCombo; }
    QSpinBox* numberSpinBox() const { return m_numberSpinBox; }
    QLabel* separatorLabel() const { return m_separatorLabel; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QLabel* numberLabel() const { return m_numberLabel; }
    QLabel* exampleLabel() const { return m_exampleLabel; }

signals:
    // Carries no value, so a receiver fetches the new state with config().
    void configChanged();

public slots:
    void updateWidgets();
    void updateConfig();
    void updateFromConfig();
    void updateExample();
    void onTabButtonClicked(int id);

private:
    QWidget* buildBasicPage();
    QWidget* buildAdvancedPage();
    // Being static, it can touch neither m_config nor m_updating; it works on the combo it is
    // given.
    static void selectData(QComboBox* combo, const QVariant& data);

    SaveNameConfig m_config;
    // Starts as true, so the object counts as being updated from before the constructor body runs
    // until code clears it.
    bool m_updating = true;
    bool m_originalAllowed = true;
    // A null string at first, for which isEmpty() holds.
    QString m_format;
    // The control pointers start as null, so an accessor returns nullptr until its control has
    // been created.
    CoTabWidget* m_tabs = nullptr;
    QRadioButton* m_originalRadio = nullptr;
    QRadioButton* m_prefixRadio = nullptr;
    QRadioButton* m_suffixRadio = nullptr;
    QRadioButton* m_replaceRadio = nullptr;
    QLineEdit* m_basicPrefixEdit = nullptr;
    QLineEdit* m_basicSuffixEdit = nullptr;
    QLineEdit* m_replaceFromEdit = nullptr;
    QLineEdit* m_replaceToEdit = nullptr;
    QLineEdit* m_prefixEdit = nullptr;
    QLineEdit* m_suffixEdit = nullptr;
    QComboBox* m_nameFormatCombo = nullptr;
    QComboBox* m_separatorCombo = nullptr;
    QComboBox* m_dateFormatCombo = nullptr;
    QComboBox* m_timeFormatCombo = nullptr;
    QComboBox* m_dateTypeCombo = nullptr;
    QComboBox* m_digitsCombo = nullptr;
    QSpinBox* m_numberSpinBox = nullptr;
    QLabel* m_separatorLabel = nullptr;
    QLabel* m_dateLabel = nullptr;
    QLabel* m_numberLabel = nullptr;
    QLabel* m_exampleLabel = nullptr;
};
