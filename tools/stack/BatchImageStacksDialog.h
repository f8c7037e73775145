#pragma once

#include "common/widgets/CoDialog.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class BatchFilenameListModel;
class BatchImageStacksPreviewFrame;
class CoWaitingWidget;
class ImageStacksImageLoader;
class QAbstractButton;
class QLabel;
class QPushButton;
class QTreeView;

// Puts a stack together before it is merged: lists the photo files, loads them in full on the
// loader's thread, previews the selected one, chooses HDR merge or focus stacking and whether
// to align, and hands the decoded frames to the image stacks dialog.
class BatchImageStacksDialog : public CoDialog {
    Q_OBJECT
public:
    // mode: "hdr", "focus" or any other text (the dialog then decides from the images).
    explicit BatchImageStacksDialog(const QString& mode, QWidget* parent = nullptr);
    ~BatchImageStacksDialog() override;

    // Lists the files, starts loading them and runs the dialog modally.
    int exec(const QStringList& files);
    // Lists the files and asks the loader for them (the overlay shows the loading).
    void addFiles(const QStringList& files);

    QString mode() const { return m_mode; }
    QStringList listedPaths() const;
    QVariantMap loadedSet() const { return m_loaded; }
    int cachedImageCount() const;
    // The listed paths not already in the list and not repeated in the choice, in order.
    QStringList newPaths(const QStringList& chosen) const;

    // The mean over all pixels of 0.299 R + 0.587 G + 0.114 B; 0 for an empty image.
    static double meanLuminance(const QImage& image);
    // Some image's mean luminance differs from their average by more than a fifth of it.
    static bool isExposureBracket(const QList<QImage>& images);

    QTreeView* listView() const { return m_list; }
    BatchFilenameListModel* model() const { return m_model; }
    ImageStacksImageLoader* loader() const { return m_loader; }
    BatchImageStacksPreviewFrame* previewFrame() const { return m_preview; }
    CoWaitingWidget* waitingWidget() const { return m_waiting; }
    QWidget* emptyHint() const { return m_hint; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* helpButton() const { return m_help; }
    QAbstractButton* hdrButton() const { return m_hdr; }
    QAbstractButton* alignButton() const { return m_align; }

public slots:
    void apply();
    void onClose();
    void onSelectionChanged();
    void onButtonClicked();
    void onAccepted();
    void onValueChanged();
    void onImageLoaded(QString filePath);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void selectRows(int first, int last);
    void updateButtons();
    void updatePreview();
    void addChosenFiles();
    void removeSelected();
    void clearList();
    void showHelp();
    int loadedRowCount() const;

    QString m_mode;
    QTreeView* m_list = nullptr;
    BatchFilenameListModel* m_model = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_hdr = nullptr;
    QPushButton* m_align = nullptr;
    BatchImageStacksPreviewFrame* m_preview = nullptr;
    QLabel* m_hint = nullptr;
    ImageStacksImageLoader* m_loader = nullptr;
    QVariantMap m_loaded;
    CoWaitingWidget* m_waiting = nullptr;
};
