#pragma once

#include "browser/viewer/MetaDataEditBaseFrame.h"
#include "image/Exif.h"

#include <QModelIndex>

class CoIconButton;
class QPushButton;
class QStandardItemModel;
class QTimer;

// The GPS field: the location as a button that opens the map, and delete, paste (from the
// clipboard's text) and help buttons.
class MetaDataEditGpsFrame : public MetaDataEditBaseFrame {
    Q_OBJECT
public:
    explicit MetaDataEditGpsFrame(const QString& title, QWidget* parent = nullptr);

    int kind() const override { return 5; }
    void setSingleFile(bool single) override;
    QVariant value() const override;
    void modeChanged(int mode) override;
    void showMoreMenu() override;
    void setValues(const QVariantMap& values) override;

    // Where the map opens: the current location, else the last taken one, else the default.
    QPointF mapLocation() const;
    void updateLocationButton();

    IMG::ExifGpsTag loadedLocation() const { return m_loaded; }
    IMG::ExifGpsTag currentLocation() const { return m_current; }
    IMG::ExifGpsTag lastTakenLocation() const { return m_lastTaken; }
    QStandardItemModel* valueModel() const { return m_model; }
    CoIconButton* locationButton() const { return m_locationButton; }
    CoIconButton* statusButton() const { return m_statusButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    QPushButton* pasteButton() const { return m_pasteButton; }
    QPushButton* helpButton() const { return m_helpButton; }

public slots:
    void onListViewClicked(const QModelIndex& index);
    void onClipboardTimeout();
    void onButtonClicked();

protected:
    bool editorDiffers() const override;

private:
    QStandardItemModel* m_model = nullptr;
    IMG::ExifGpsTag m_loaded;
    CoIconButton* m_locationButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_pasteButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    CoIconButton* m_statusButton = nullptr;
    QTimer* m_clipboardTimer = nullptr;
    IMG::ExifGpsTag m_current;
    IMG::ExifGpsTag m_lastTaken;
};
