#pragma once

#include "editor/pagebase/EditorPropertyWidget.h"

class CoIconButton;
class Filter3DlutWorker;
class PagePictureLoader;
class QCheckBox;
class QComboBox;
class QPushButton;

// The "3Dlut" page: maps the photo through a table file or a HALD picture / LUT chart dropped
// on it; it also hands out the identity chart to edit with other filters ("hald") and saves the
// table an edited chart describes as .cube or .3dl.
class EditorProperty3Dlut : public EditorPropertyWidget {
    Q_OBJECT
public:
    explicit EditorProperty3Dlut(EditorArea* area, QWidget* parent = nullptr);
    ~EditorProperty3Dlut() override;

    void activate() override;
    void deactivate() override;
    QImage previewResultImage() override { return m_result; }
    ActionProperty buildActionProperty(bool final) override;
    void loadActionProperty() override;
    void startProcessing(const QImage& source, const ActionProperty& property, bool cancelable) override;
    void processFinished(const QImage& result, const ActionProperty& property, int filterResult) override;

    QImage resultImage() const { return m_result.copy(); }
    QString lutPath() const { return m_lutPath; }
    PagePictureLoader* pictureLoader() const { return m_loader; }
    QString saveFolder() const { return m_saveFolder; }
    QCheckBox* haldBox() const { return m_hald; }
    QComboBox* scaleCombo() const { return m_scale; }
    CoIconButton* dropButton() const { return m_drop; }
    QPushButton* saveButton() const { return m_save; }
    Filter3DlutWorker* worker() const { return m_worker; }

    // The seven table file extensions, lower-case, without the dot.
    static bool isLutFile(const QString& path);

public slots:
    void onValueChanged();
    void onButtonClicked();
    void onSave3dlut();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void updateEnabledStates();
    void acceptDrag(QDropEvent* event);

    Filter3DlutWorker* m_worker;
    QCheckBox* m_hald = nullptr;
    QComboBox* m_scale = nullptr;
    CoIconButton* m_drop = nullptr;
    QPushButton* m_save = nullptr;
    QImage m_result;
    QString m_lutPath;
    // The dropped picture's table, decoded once off the GUI thread, and the path it is of.
    PagePictureLoader* m_loader = nullptr;
    QImage m_lutPicture;
    QString m_lutPicturePath;
    QString m_saveFolder;
};
