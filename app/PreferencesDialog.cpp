/*
 * Builds the settings dialog and writes most changes to CoConfigStore as soon as the user makes
 * them, so there is no apply step. Buttons and links share one slot that tells them apart by
 * sender(). Theme, language, raw engine and GPU steps go through process-wide hooks that other
 * code installs. Measuring the cache, purging it and resetting run on a worker thread while the
 * waiting widget blocks closing; their finish slots hide it again and, after a reset, ask for a
 * restart.
 */
#include "app/PreferencesDialog.h"

#include "app/AboutDialog.h"
#include "app/PreferencesDialogWorker.h"
#include "app/RawEngineDialog.h"
#include "app/ResetDialog.h"
#include "browser/favorites/DirFavManager.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailExpunger.h"
#include "common/pickers/CoColorButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Themes.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/filter/GpuDevice.h"
#include "image/Image.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QStandardPaths>
#include <QThread>

namespace {

const char* const LinkStyle =
    "background: transparent; border: none; padding: 0px; text-decoration: underline; color: #167eee;";
const int ButtonWidth = 130;

// An empty hook is legal, and each caller tests for it before the call. The hooks that return int
// are expected to give a QDialog result, except gpuDeviceCount, which returns a number of devices.
struct Hooks {
    PreferencesDialog::DialogHook theme;
    // The bool passed in is isTestingMode().
    std::function<int(QWidget*, bool)> language;
    PreferencesDialog::DialogHook rawEngine;
    PreferencesDialog::DialogHook gpuEnable;
    std::function<void(QWidget*)> gpuInfo;
    std::function<int(QWidget*, const QString&)> saveTestImages;
    // When set, it replaces the count made by installedGpuDevices.
    std::function<int()> gpuDeviceCount;
};

Hooks& hooks()
{
    // A function-local static is built on first use, so a hook can be installed before any dialog
    // exists, and all dialogs share the same set.
    static Hooks value;
    return value;
}

// Translates keys that are put together at run time, such as "themename/" plus the theme name, in
// the same context that tr() uses in this class. A key without a translation comes back unchanged.
QString text(const QString& key)
{
    // Held in a named variable because translate() takes a raw pointer, which has to stay valid
    // during the call.
    const QByteArray utf8 = key.toUtf8();
    return QCoreApplication::translate("PreferencesDialog", utf8.constData());
}

int installedGpuDevices()
{
    const GpuDeviceTable table = GpuDeviceTable::installed();
    const quint64 mask = gpuDeviceTypeMask();
    int count = 0;
    for (const GpuDeviceTable::Platform& platform : table.platforms) {
        for (const GpuDeviceTable::Device& device : platform.devices) {
            // One shared bit is enough. With a mask of 4, devices of type 4, 2 and 6 give 4, 0 and
            // 4, so two of them are counted.
            if (device.type & mask)
                ++count;
        }
    }
    return count;
}

} // namespace

// The setters replace the earlier hook for every dialog in the process. Without a theme or
// language hook the matching button does nothing.
void PreferencesDialog::setThemeDialogHook(DialogHook hook) { hooks().theme = std::move(hook); }
void PreferencesDialog::setLanguageDialogHook(std::function<int(QWidget*, bool)> hook) { hooks().language = std::move(hook); }
void PreferencesDialog::setRawEngineDialogHook(DialogHook hook) { hooks().rawEngine = std::move(hook); }
// Without this hook enableGpu cannot succeed: it ends in revertGpu and the box is unticked again.
void PreferencesDialog::setGpuEnableHook(DialogHook hook) { hooks().gpuEnable = std::move(hook); }
void PreferencesDialog::setGpuInfoHook(std::function<void(QWidget*)> hook) { hooks().gpuInfo = std::move(hook); }
void PreferencesDialog::setSaveTestImagesHook(std::function<int(QWidget*, const QString&)> hook)
{
    hooks().saveTestImages = std::move(hook);
}
void PreferencesDialog::setGpuDeviceCountHook(std::function<int()> hook) { hooks().gpuDeviceCount = std::move(hook); }

QString PreferencesDialog::gpuSettingKey()
{
    // Taken from the holder so that the dialog reads and writes the same key as the filter code.
    return FilterWorkerControllerHolder::gpuSettingKey();
}

// Puts the button in column 1 of the row and connects it to onButtonClicked. A new button also
// needs its own branch there, or a click has no effect.
CoIconButton* PreferencesDialog::addButton(QGridLayout* grid, int row, const QString& caption)
{
    auto* button = new CoIconButton(this);
    button->setText(caption);
    button->setMinimumWidth(ButtonWidth);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    connect(button, &CoIconButton::clicked, this, &PreferencesDialog::onButtonClicked);
    return button;
}

// Makes a button that looks like a link. Unlike addButton it does not place the widget, so the
// caller has to add it to the grid.
CoIconButton* PreferencesDialog::addLink(const QString& caption)
{
    auto* link = new CoIconButton(this);
    link->setStyleSheet(QLatin1String(LinkStyle));
    link->setCursor(Qt::PointingHandCursor);
    link->setText(caption);
    connect(link, &CoIconButton::clicked, this, &PreferencesDialog::onButtonClicked);
    return link;
}

void PreferencesDialog::addSeparator(QGridLayout* grid, int row)
{
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::HLine);
    // Spans one row and both columns.
    grid->addWidget(line, row, 0, 1, 2);
}

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : CoDialog(parent)
{
    setWindowTitle(tr("preferences/title"));
    auto* grid = new QGridLayout(this);
    // Ties the dialog to its size hint: the user cannot resize it, and it adapts when a caption
    // changes, for example after another raw engine is chosen.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->setVerticalSpacing(4);
    auto addLabel = [&](const QString& caption, int row) {
        auto* label = new QLabel(caption, this);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        return label;
    };

    addLabel(tr("theme/theme") + QLatin1Char(':'), 0);
    m_themeButton = addButton(grid, 0, text(QStringLiteral("themename/") + currentTheme()));
    m_themeButton->setObjectName(QStringLiteral("themeButton"));
    addSeparator(grid, 1);

    {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        // The theme has no language icon yet; the button keeps its place in the row.
        auto* icon = new CoIconButton(box);
        icon->setStyleSheet(QStringLiteral(
            "padding: 0px; margin: 0px; border: none; background: transparent; qproperty-iconPosition: iconLeft;"));
        row->addWidget(icon);
        row->addWidget(new QLabel(tr("language/language") + QStringLiteral(" <font size='-1'>(")
                                      + tr("label/dateformat") + QStringLiteral(")</font>:"),
                                  box));
        grid->addWidget(box, 2, 0, Qt::AlignRight);
    }
    // The caption is the name of the configured language. If none is configured, or the configured
    // one is not in the list, it is the "auto" text, followed by the name of the system language
    // when that is listed: "auto - English", for example.
    QString languageName;
    const QString configured = CoConfigStore::stringValue(QStringLiteral("System/Language"));
    const QList<QPair<QString, QString>> languages = CoLanguage::languageList();
    for (const auto& entry : languages) {
        if (!configured.isEmpty() && entry.first == configured)
            languageName = entry.second;
    }
    if (languageName.isEmpty()) {
        languageName = tr("language/auto");
        const QString system = CoLanguage::systemLanguage();
        for (const auto& entry : languages) {
            if (entry.first == system) {
                languageName += QStringLiteral(" - ") + entry.second;
                break;
            }
        }
    }
    m_languageButton = addButton(grid, 2, languageName);
    m_languageButton->setObjectName(QStringLiteral("languageButton"));
    addSeparator(grid, 3);

    addLabel(tr("preferences/startup") + QLatin1Char(':'), 4);
    m_introTabRadio = new QRadioButton(tr("preferences/openintrotab"), this);
    m_lastTabRadio = new QRadioButton(tr("preferences/openlasttab"), this);
    grid->addWidget(m_introTabRadio, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_lastTabRadio, 5, 1, Qt::AlignLeft);
    // Radio buttons with the same parent exclude one another by default. The two groups keep the
    // startup choice and the open-with choice independent, although all five buttons are children
    // of the dialog.
    m_startupGroup = new QButtonGroup(this);
    m_startupGroup->addButton(m_introTabRadio);
    m_startupGroup->addButton(m_lastTabRadio);
    addSeparator(grid, 6);

    auto* openLabel = new QLabel(tr("preferences/startupbyother") + QStringLiteral(":<br><font size='-1'>(")
                                     + tr("editor/openwith") + QStringLiteral(")</font>"),
                                 this);
    // Spans rows 7 to 9, beside the three radio buttons, and is aligned to the top so that it
    // lines up with the first.
    grid->addWidget(openLabel, 7, 0, 3, 1, Qt::AlignRight | Qt::AlignTop);
    const QString viewer = tr("preferences/openviewer");
    m_loupeRadio = new QRadioButton(viewer + QStringLiteral(" (") + tr("viewer/loupeview") + QLatin1Char(')'), this);
    m_fullScreenRadio =
        new QRadioButton(viewer + QStringLiteral(" (") + tr("viewer/fullscreen") + QLatin1Char(')'), this);
    m_editorRadio = new QRadioButton(tr("preferences/openeditor"), this);
    grid->addWidget(m_loupeRadio, 7, 1, Qt::AlignLeft);
    grid->addWidget(m_fullScreenRadio, 8, 1, Qt::AlignLeft);
    grid->addWidget(m_editorRadio, 9, 1, Qt::AlignLeft);
    m_openWithGroup = new QButtonGroup(this);
    m_openWithGroup->addButton(m_loupeRadio);
    m_openWithGroup->addButton(m_fullScreenRadio);
    m_openWithGroup->addButton(m_editorRadio);
    addSeparator(grid, 10);

    addLabel(tr("delete") + QLatin1Char(':'), 11);
    m_deleteConfirmBox = new QCheckBox(tr("preferences/confirmbeforedeleting"), this);
    // Confirmation counts as on while nothing is stored; the GPU setting below counts as off.
    m_deleteConfirmBox->setChecked(CoConfigStore::value(QStringLiteral("Common/DeleteConfirmation"), true).toBool());
    grid->addWidget(m_deleteConfirmBox, 11, 1, Qt::AlignLeft);

    m_gpuInfoLink = addLink(tr("gpu/gpu") + QLatin1Char(':'));
    grid->addWidget(m_gpuInfoLink, 12, 0, Qt::AlignRight);
    m_gpuBox = new QCheckBox(tr("gpu/usegpu"), this);
    m_gpuBox->setChecked(CoConfigStore::value(gpuSettingKey(), false).toBool());
    grid->addWidget(m_gpuBox, 12, 1, Qt::AlignLeft);

    // Last row used so far. Testing mode adds a button in row 13, so the rows below are counted
    // from n: the zoom row is 13 normally and 14 in testing mode, and the close button is in row
    // 23 or 24.
    const int n = isTestingMode() ? 13 : 12;
    if (isTestingMode()) {
        m_testImageButton = new CoIconButton(this);
        m_testImageButton->setObjectName(QStringLiteral("testImageButton"));
        m_testImageButton->setText(QStringLiteral("테스트 이미지 저장"));
        m_testImageButton->setMinimumWidth(ButtonWidth);
        grid->addWidget(m_testImageButton, 13, 1, Qt::AlignLeft);
        connect(m_testImageButton, &CoIconButton::clicked, this, &PreferencesDialog::onSaveTestImages);
    }

    addLabel(tr("zoom/zoom") + QLatin1Char(':'), n + 1);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setMinimumWidth(ButtonWidth);
    m_zoomBox->addItem(tr("default"));
    m_zoomBox->addItem(tr("zoom/actualpixels"));
    m_zoomBox->setMaxVisibleItems(20);
    // Index 1 stands for true and index 0 for false; onComboBoxChanged relies on the same item
    // order when it stores the choice.
    m_zoomBox->setCurrentIndex(CoConfigStore::value(QStringLiteral("Common/ActualPixelScale"), false).toBool() ? 1 : 0);
    WheelEventEater::instance()->attachComboBox(m_zoomBox);
    grid->addWidget(m_zoomBox, n + 1, 1, Qt::AlignLeft);

    addLabel(tr("raw/rawengine") + QStringLiteral(" <font size='-1'>(") + tr("raw/rawimage")
                 + QStringLiteral(")</font>:"),
             n + 2);
    m_rawEngineButton = addButton(grid, n + 2, RawEngineDialog::engineName());
    m_rawEngineButton->setObjectName(QStringLiteral("rawEngineButton"));
    addSeparator(grid, n + 3);

    QString matte = tr("jpegoptions/mattecolor");
    // Shows the bracketed part of the translated caption in a smaller font: "Matte (JPEG)" becomes
    // "Matte <font size='-1'>(JPEG)</font>". A caption without brackets stays as it is.
    matte.replace(QLatin1String("("), QLatin1String("<font size='-1'>(")).replace(QLatin1String(")"), QLatin1String(")</font>"));
    addLabel(matte + QLatin1Char(':'), n + 4);
    m_matteButton = new CoColorButton(this);
    m_matteButton->setAlphaEnabled(false);
    m_matteButton->setMinimumWidth(ButtonWidth);
    grid->addWidget(m_matteButton, n + 4, 1, Qt::AlignLeft);
    auto* note = new QLabel(tr("jpegoptions/mattecolor.desc"), this);
    note->setWordWrap(true);
    note->setProperty("_fontSize", QStringLiteral("small"));
    note->setProperty("_shadow", true);
    grid->addWidget(note, n + 5, 0, 1, 2, Qt::AlignHCenter);
    addSeparator(grid, n + 6);

    addLabel(tr("preferences/purgecache") + QLatin1Char(':'), n + 7);
    m_purgeButton = addButton(grid, n + 7, tr("preferences/purge"));
    m_purgeButton->setObjectName(QStringLiteral("purgeButton"));
    // Created without a caption; updateCacheSizeText fills it in below and after each job that
    // changes the known size.
    m_cacheSizeLink = addLink(QString());
    m_cacheSizeLink->setObjectName(QStringLiteral("cacheSizeLink"));
    grid->addWidget(m_cacheSizeLink, n + 8, 1, Qt::AlignLeft);
    addLabel(tr("reset/resetsettings") + QLatin1Char(':'), n + 9);
    m_resetButton = addButton(grid, n + 9, tr("reset"));
    m_resetButton->setObjectName(QStringLiteral("resetButton"));
    addSeparator(grid, n + 10);

    m_aboutLink = addLink(AboutDialog::titleText());
    m_aboutLink->setObjectName(QStringLiteral("aboutLink"));
    grid->addWidget(m_aboutLink, n + 11, 0, Qt::AlignLeft);
    m_closeButton = addButton(grid, n + 11, tr("close"));
    m_closeButton->setObjectName(QStringLiteral("closeButton"));

    // Its waiting state is what reject() and closeEvent() test, so it doubles as the lock that
    // keeps the dialog open during a job.
    m_waiting = new CoWaitingWidget(this);
    updateCacheSizeText();

    // Initial states are shown without writing anything back.
    (CoConfigStore::value(QStringLiteral("MainWindow/RememberLastTab"), true).toBool() ? m_lastTabRadio : m_introTabRadio)
        ->setChecked(true);
    // An unknown stored value ends in the last branch and selects the loupe view. The strings have
    // to match those written by onButtonGroupClicked.
    const QString openTab = CoConfigStore::stringValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
    if (openTab == QLatin1String("editor"))
        m_editorRadio->setChecked(true);
    else if (openTab == QLatin1String("viewer.full"))
        m_fullScreenRadio->setChecked(true);
    else
        m_loupeRadio->setChecked(true);
    // The colour comes from the value in use by the image code, not from the store.
    m_matteButton->setColor(IMG::backgroundColor());

    m_introTabRadio->setObjectName(QStringLiteral("introTabRadio"));
    m_lastTabRadio->setObjectName(QStringLiteral("lastTabRadio"));
    m_loupeRadio->setObjectName(QStringLiteral("loupeRadio"));
    m_fullScreenRadio->setObjectName(QStringLiteral("fullScreenRadio"));
    m_editorRadio->setObjectName(QStringLiteral("editorRadio"));
    m_deleteConfirmBox->setObjectName(QStringLiteral("deleteConfirmBox"));
    m_gpuBox->setObjectName(QStringLiteral("gpuBox"));
    m_gpuInfoLink->setObjectName(QStringLiteral("gpuInfoLink"));
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_matteButton->setObjectName(QStringLiteral("matteButton"));
    m_waiting->setObjectName(QStringLiteral("preferencesWaiting"));

    // Connected last because a combo box also reports changes made by code: adding the first item
    // moves its index from -1 to 0, which would overwrite the stored zoom setting with false
    // before it had been read.
    connect(m_startupGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PreferencesDialog::onButtonGroupClicked);
    connect(m_openWithGroup, QOverload<QAbstractButton*>::of(&QButtonGroup::buttonClicked), this,
            &PreferencesDialog::onButtonGroupClicked);
    // clicked, unlike toggled, is not sent by setChecked(), so only user input gets to the slot.
    connect(m_deleteConfirmBox, &QCheckBox::clicked, this, &PreferencesDialog::onCheckBoxClicked);
    connect(m_gpuBox, &QCheckBox::clicked, this, &PreferencesDialog::onCheckBoxClicked);
    connect(m_zoomBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &PreferencesDialog::onComboBoxChanged);
    connect(m_matteButton, &CoColorButton::colorChanged, this, &PreferencesDialog::onColorChanged);
}

// Shows "?" for a negative size, which means that the size is not known.
void PreferencesDialog::updateCacheSizeText()
{
    const QString size = m_cacheSize < 0 ? QStringLiteral("?") : formatByteSize(quint64(m_cacheSize));
    m_cacheSizeLink->setText(tr("preferences/cachesize") + QStringLiteral(": ") + size);
}

// Escape ends a dialog through reject() and the window's close button through closeEvent(), so
// both have to refuse while a job is running. Otherwise the dialog could go away before its finish
// slot has run.
void PreferencesDialog::reject()
{
    if (m_waiting->isWaiting())
        return;
    QDialog::reject();
}

void PreferencesDialog::closeEvent(QCloseEvent* event)
{
    if (m_waiting->isWaiting())
        event->ignore();
    else
        event->accept();
}

// Runs one job on a thread of its own: started calls the worker's slot, the worker's finished
// signal makes the thread quit, and the thread's finished signal then cleans up both objects.
// Callers show the waiting widget first, and the finish slot connected here hides it.
void PreferencesDialog::startJob(Job job)
{
    if (job == PurgeJob || job == ResetAllJob || job == ResetPermissionsJob) {
        // Created here so they belong to the GUI thread, not to the short-lived job thread.
        ThumbnailExpunger::instance();
        ThumbnailDatabase::instance();
        DirFavManager::instance();
    }
    auto* thread = new QThread(this);
    // Has no parent, because Qt refuses to move an object that has one to another thread.
    auto* worker = new PreferencesDialogWorker;
    worker->moveToThread(thread);
    switch (job) {
    case CacheSizeJob:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processCacheSize);
        // Connected to the worker rather than the thread, since this signal carries the measured
        // size. The dialog lives in the GUI thread, so the slot runs there.
        connect(worker, &PreferencesDialogWorker::finished, this, &PreferencesDialog::onCacheSizeFinished);
        break;
    case PurgeJob:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processPurgeCache);
        // Purge and reset need no result, so they wait for the thread itself to finish; its work
        // is over by the time the dialog reacts.
        connect(thread, &QThread::finished, this, &PreferencesDialog::onPurgeCacheFinished);
        break;
    case ResetAllJob:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processResetAll);
        connect(thread, &QThread::finished, this, &PreferencesDialog::onResetFinished);
        break;
    case ResetPermissionsJob:
        connect(thread, &QThread::started, worker, &PreferencesDialogWorker::processResetAccessPermissions);
        connect(thread, &QThread::finished, this, &PreferencesDialog::onResetFinished);
        break;
    }
    // Qt still carries out deferred deletions when a thread finishes, so the worker is destroyed
    // although its event loop has ended.
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    connect(worker, &PreferencesDialogWorker::finished, thread, &QThread::quit);
    thread->start(QThread::InheritPriority);
}

void PreferencesDialog::onButtonClicked()
{
    QObject* button = sender();
    if (button == m_themeButton) {
        // Accepting the theme dialog closes this one before the restart is requested; cancelling
        // it leaves everything open. The language branch works the same way.
        if (hooks().theme && hooks().theme(this) == QDialog::Accepted) {
            close();
            emit restartRequested(false);
        }
    } else if (button == m_languageButton) {
        if (hooks().language && hooks().language(this, isTestingMode()) == QDialog::Accepted) {
            close();
            emit restartRequested(false);
        }
    } else if (button == m_purgeButton) {
        QMessageBox box(QMessageBox::NoIcon, tr("preferences/purgecache"),
                        tr("preferences/querypurgecache"), QMessageBox::Yes | QMessageBox::No, this);
        box.setObjectName(QStringLiteral("purgeQuestion"));
        box.setDefaultButton(QMessageBox::Yes);
        if (box.exec() == QMessageBox::Yes) {
            // The waiting state is set before the thread starts, so the dialog cannot be closed in
            // between. Thumbnails are paused here and resumed in onPurgeCacheFinished.
            m_waiting->showWaiting(false, 500);
            emit pauseThumbnailRequested();
            startJob(PurgeJob);
        }
    } else if (button == m_cacheSizeLink) {
        // Measuring does not pause the thumbnails, so onCacheSizeFinished has nothing to resume.
        m_waiting->showWaiting(false, 500);
        startJob(CacheSizeJob);
    } else if (button == m_resetButton) {
        auto* dialog = new ResetDialog(this);
        const int result = dialog->exec();
        // Read after exec() has returned, when the choice is final, and before the dialog is
        // released.
        const int option = dialog->option();
        dialog->deleteLater();
        // The reset ends with a new process: the window's pages are asked before anything is
        // wiped, so Cancel leaves both the work and the settings as they were.
        if (result == QDialog::Accepted && (!m_restartCheck || m_restartCheck())) {
            m_waiting->showWaiting(false, 500);
            emit pauseThumbnailRequested();
            // Option 0 resets everything; any other value resets the access permissions only.
            startJob(option == 0 ? ResetAllJob : ResetPermissionsJob);
        }
    } else if (button == m_rawEngineButton) {
        // The hook stores the choice when the dialog is accepted.
        if (hooks().rawEngine && hooks().rawEngine(this) == QDialog::Accepted)
            m_rawEngineButton->setText(RawEngineDialog::engineName());
    } else if (button == m_aboutLink) {
        // Shown without blocking, so it cannot live on the stack; the attribute deletes it when it
        // is closed.
        auto* about = new AboutDialog(this);
        about->setAttribute(Qt::WA_DeleteOnClose);
        about->show();
    } else if (button == m_gpuInfoLink) {
        if (hooks().gpuInfo)
            hooks().gpuInfo(this);
    } else if (button == m_closeButton) {
        close();
    }
}

void PreferencesDialog::onButtonGroupClicked()
{
    if (sender() == m_startupGroup) {
        // One flag covers both buttons: true for the last tab, false for the intro tab.
        CoConfigStore::setValue(QStringLiteral("MainWindow/RememberLastTab"), m_lastTabRadio->isChecked());
    } else if (sender() == m_openWithGroup) {
        // The loupe view is the default, so its radio button needs no test of its own.
        QString tab = QStringLiteral("viewer.loupe");
        if (m_editorRadio->isChecked())
            tab = QStringLiteral("editor");
        else if (m_fullScreenRadio->isChecked())
            tab = QStringLiteral("viewer.full");
        CoConfigStore::setValue(QStringLiteral("MainWindow/FileOpenTab"), tab);
    }
}

// Delete confirmation and switching the GPU off are stored at once. Switching it on goes through
// enableGpu, which stores true only after the test has been accepted.
void PreferencesDialog::onCheckBoxClicked(bool checked)
{
    if (sender() == m_deleteConfirmBox) {
        CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), m_deleteConfirmBox->isChecked());
    } else if (sender() == m_gpuBox) {
        if (checked) {
            enableGpu();
        } else {
            // Stored before the reload, so that the holder finds the new value.
            CoConfigStore::setValue(gpuSettingKey(), false);
            FilterWorkerControllerHolder::instance()->reloadGpuSetting();
        }
    }
}

// Switches the holder to the GPU for a trial, checks that there is a device and then runs the
// enable hook. Until that hook returns Accepted nothing is stored, and every other way out goes
// through revertGpu.
void PreferencesDialog::enableGpu()
{
    // The test below must run on the GPU alone.
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    holder->setGpuEnabled(true);
    holder->setCpuFallbackEnabled(false);
    // The hook takes precedence over the real device table, even when it returns 0.
    const int devices = hooks().gpuDeviceCount ? hooks().gpuDeviceCount() : installedGpuDevices();
    if (devices <= 0) {
        // Reverted before the message appears, so filters are back on the CPU and the box is
        // unticked while the user reads it.
        revertGpu();
        QMessageBox box(QMessageBox::NoIcon, QString(), tr("gpu/gpuerror"), QMessageBox::Ok, this,
                        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        box.setObjectName(QStringLiteral("gpuErrorMessage"));
        box.exec();
        return;
    }
    if (hooks().gpuEnable && hooks().gpuEnable(this) == QDialog::Accepted) {
        CoConfigStore::setValue(gpuSettingKey(), true);
        // Replaces the trial state, in which the CPU fallback is off, with the state that follows
        // from the stored setting.
        holder->reloadGpuSetting();
        return;
    }
    revertGpu();
}

// Undoes the trial state of enableGpu: GPU off, CPU fallback on, box unticked. The store is not
// touched, as enableGpu has not written to it on the paths that lead here.
void PreferencesDialog::revertGpu()
{
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    holder->setGpuEnabled(false);
    holder->setCpuFallbackEnabled(true);
    // The earlier blocking state is kept and put back, so a block set by a caller would survive.
    const bool blocked = m_gpuBox->blockSignals(true);
    m_gpuBox->setChecked(false);
    m_gpuBox->blockSignals(blocked);
}

void PreferencesDialog::onComboBoxChanged(int index)
{
    if (sender() == m_zoomBox)
        CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), index == 1);
}

// Lets the tester pick a folder and runs the save hook with the GPU switched on, whatever the
// setting says. If the setting is off, the holder is changed just for the duration of the hook.
void PreferencesDialog::onSaveTestImages()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("테스트 이미지 저장할 위치"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QFileDialog::ShowDirsOnly);
    // An empty path means that the folder dialog was cancelled; returning here leaves the GPU
    // state untouched.
    if (folder.isEmpty())
        return;
    FilterWorkerControllerHolder* holder = FilterWorkerControllerHolder::instance();
    const bool gpuOn = CoConfigStore::value(gpuSettingKey(), false).toBool();
    if (!gpuOn) {
        holder->setGpuEnabled(true);
        holder->setCpuFallbackEnabled(false);
    }
    // A missing hook counts as a failure, so the failure toast is shown.
    const bool saved = hooks().saveTestImages && hooks().saveTestImages(this, folder) == QDialog::Accepted;
    CoToastHolder::postMessage(geometry().center(), saved ? QStringLiteral("저장 성공.") : QStringLiteral("저장 실패."), true, 0);
    // Tests the value read before the hook ran, so the holder is switched back exactly when it was
    // switched above.
    if (!gpuOn) {
        holder->setGpuEnabled(false);
        holder->setCpuFallbackEnabled(true);
    }
}

void PreferencesDialog::onColorChanged(QColor color)
{
    if (sender() != m_matteButton)
        return;
    // The matte is always opaque, whatever the picker hands over.
    color.setAlpha(255);
    // The image code gets the colour at once, and the store keeps it for later.
    IMG::setBackgroundColor(color);
    // Stored as one unsigned number in the form 0xAARRGGBB. With alpha at 255 the top bit is set,
    // so red is 0xffff0000, or 4294901760, which would not fit a signed 32-bit int.
    CoConfigStore::setValue(QStringLiteral("Image/BackgroundForNTF"), uint(color.rgba()));
}

void PreferencesDialog::onCacheSizeFinished(QVariant result)
{
    m_waiting->hideWaiting();
    // A result that cannot be converted to a number becomes 0 and is shown as a size, not as "?".
    m_cacheSize = result.toLongLong();
    updateCacheSizeText();
}

void PreferencesDialog::onPurgeCacheFinished()
{
    m_waiting->hideWaiting();
    // The size measured before the purge no longer holds, so the link shows "?" until the user
    // clicks it to measure again.
    m_cacheSize = -1;
    updateCacheSizeText();
    emit resumeThumbnailRequested();
}

void PreferencesDialog::onResetFinished()
{
    // Has to come before close(), because closeEvent() ignores the request while the dialog is
    // waiting.
    m_waiting->hideWaiting();
    close();
    // The value true sets the restart after a reset apart from those after a theme or language
    // change, which pass false. The restart check was already made before the job began.
    emit restartRequested(true);
}
