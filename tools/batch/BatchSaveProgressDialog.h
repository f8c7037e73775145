/*
 * Holds the state of a save dialog that works by signals: answers valid for a whole run, and one
 * file waiting to be written. After start(), each file is brought to an end through saveFile() or
 * reportError(). The next file should wait for success() or skip(), because there is room for a
 * single pending write.
 */
#pragma once

#include "image/Image.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;

// Accompanies the batch page's save run: shows the file being written and two progress bars,
// writes each output file, and on a problem asks skip, skip all, overwrite, overwrite all or
// cancel. Answers the pipeline with success(), skip() or stop().
class BatchSaveProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit BatchSaveProgressDialog(QWidget* parent = nullptr);

    // A count of zero leaves the run bar at 0, as there is nothing to divide by.
    void start(int fileCount);
    void setFileNames(const QString& sourceName, const QString& destinationName);
    // The index counts from zero; percent is that of the current file, 0 to 100.
    void setProgress(int fileIndex, int percent);
    // The argument goes into the text for codes 5, 6 and 7 and is not used for the others.
    void reportError(int code, const QVariant& argument);
    // Returns nothing: the outcome is a signal, sent during the call or later, after a click.
    void saveFile(int fileIndex, const IMG::Image& image, const QString& path, const QString& format, int quality,
                  bool keepFileTime, qint64 creationTime, qint64 lastWriteTime);

    QString overwriteMode() const { return m_overwriteMode; }
    int currentErrorCode() const { return m_errorCode; }
    QLabel* errorLabel() const { return m_errorLabel; }
    QLabel* sourceLabel() const { return m_srcLabel; }
    QLabel* destinationLabel() const { return m_dstLabel; }
    QProgressBar* fileProgressBar() const { return m_fileBar; }
    QProgressBar* progressBar() const { return m_runBar; }
    QPushButton* skipButton() const { return m_skip; }
    QPushButton* skipAllButton() const { return m_skipAll; }
    QPushButton* overwriteButton() const { return m_overwrite; }
    QPushButton* overwriteAllButton() const { return m_overwriteAll; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    void success();
    void skip();
    void stop();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onButtonClicked();
    void onCanceled();

private:
    void resetButtons();
    void writePending(const QString& mode);

    QLabel* m_srcLabel = nullptr;
    QLabel* m_dstLabel = nullptr;
    QProgressBar* m_fileBar = nullptr;
    QProgressBar* m_runBar = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_skip = nullptr;
    QPushButton* m_skipAll = nullptr;
    QPushButton* m_overwrite = nullptr;
    QPushButton* m_overwriteAll = nullptr;
    QPushButton* m_cancel = nullptr;

    // Codes answered with "skip all". An existing destination, code 2, is kept in m_overwriteMode
    // instead.
    QList<int> m_skipAllCodes;
    // One of "ask", "skip" and "overwrite".
    QString m_overwriteMode = QStringLiteral("ask");
    int m_fileCount = 0;
    // The problem last shown; it keeps its value after the answer.
    int m_errorCode = 0;

    int m_pendingIndex = 0;
    // A copy of what saveFile() received, so that an overwrite click can still write it.
    IMG::Image m_pendingImage;
    QString m_pendingPath;
    QString m_pendingFormat;
    int m_pendingQuality = -1;
    bool m_pendingKeepTime = false;
    qint64 m_pendingCreation = 0;
    qint64 m_pendingLastWrite = 0;
};
