/*
 * Shows the tutorial across the whole page and floats a bar of developer commands over it. The
 * bar's visibility lives in a process-wide flag that the constructor reads and the shortcut
 * toggles. Its buttons share one slot, which tells them apart by their "_cmd" property, changes
 * the option concerned and then emits restartRequested(false). The widget only asks for the
 * rebuild; whoever listens to the signal carries it out.
 */
#include "app/intro/IntroWidget.h"

#include "app/CoResourcePathDialog.h"
#include "app/intro/TutorialFrame.h"

#include "common/shell/AppLog.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QOperatingSystemVersion>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Shared by every intro page of the process, so a rebuilt window shows the bar again.
bool g_hiddenMenuVisible = false;
} // namespace

IntroWidget::IntroWidget(QWidget* parent) : CommWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tutorial = new TutorialFrame(this);
    layout->addWidget(m_tutorial, 1);

    // Kept out of the layout on purpose: it overlays the tutorial and is positioned by hand in
    // resizeEvent() and onToggleHiddenMenu().
    m_hidden = new QWidget(this);
    m_hidden->setObjectName(QStringLiteral("HiddenWidget"));
    m_hidden->setStyleSheet(QStringLiteral(
        "QWidget#HiddenWidget { background-color: #505050; border-radius: 3px; border: 1px solid #707070; }"));
    auto* bar = new QHBoxLayout(m_hidden);
    auto* label = new QLabel(systemText(), m_hidden);
    label->setStyleSheet(QStringLiteral("QLabel { color: #ffffff; }"));
    bar->addWidget(label);
    const QList<QPair<QString, QString>> buttons = {{QStringLiteral("Resource"), QStringLiteral("resource")},
                                                    {QStringLiteral("Testing"), QStringLiteral("testing")},
                                                    {QStringLiteral("Refresh"), QStringLiteral("refresh")},
                                                    {QStringLiteral("Retina"), QStringLiteral("retina")}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.first, m_hidden);
        button->setProperty("_cmd", b.second);
        connect(button, &QPushButton::clicked, this, &IntroWidget::onHiddenMenuButtonClicked);
        bar->addWidget(button);
    }
    // No layout manages the bar, so it gets its size here, after all its buttons are in; later
    // code only moves it.
    m_hidden->resize(m_hidden->sizeHint());
    m_hidden->setVisible(g_hiddenMenuVisible);

    m_shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_P), this);
    connect(m_shortcut, &QShortcut::activated, this, &IntroWidget::onToggleHiddenMenu);
}

bool IntroWidget::isHiddenMenuVisible()
{
    return g_hiddenMenuVisible;
}

QString IntroWidget::systemText()
{
    // Components are appended until the first unknown, negative one: 10, 0 and 19045 end in
    // ":10.0.19045", while 10 and -1 end in ":10".
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    QString version;
    if (os.majorVersion() >= 0) {
        version += QString::number(os.majorVersion());
        if (os.minorVersion() >= 0) {
            version += QLatin1Char('.') + QString::number(os.minorVersion());
            if (os.microVersion() >= 0)
                version += QLatin1Char('.') + QString::number(os.microVersion());
        }
    }
    return os.name() + QLatin1Char(':') + version;
}

void IntroWidget::windowMinimized() {}

void IntroWidget::processMimeData(const QMimeData&, QString) {}

bool IntroWidget::event(QEvent* event)
{
    return CommWidget::event(event);
}

void IntroWidget::resizeEvent(QResizeEvent* event)
{
    CommWidget::resizeEvent(event);
    // Keeps the bar against the right edge: a page 800 wide with a bar 300 wide puts it at x =
    // 500. This runs for a hidden bar too, so its place is right when it appears.
    m_hidden->move(width() - m_hidden->width(), 0);
}

void IntroWidget::onToggleHiddenMenu()
{
    g_hiddenMenuVisible = !g_hiddenMenuVisible;
    m_hidden->setVisible(g_hiddenMenuVisible);
    if (g_hiddenMenuVisible) {
        m_hidden->move(width() - m_hidden->width(), 0);
        // The bar and the tutorial are siblings; raising it keeps the tutorial from covering it.
        m_hidden->raise();
    }
}

void IntroWidget::onHiddenMenuButtonClicked()
{
    const QString cmd = sender() ? sender()->property("_cmd").toString() : QString();
    if (cmd == QLatin1String("resource")) {
        auto* dialog = new CoResourcePathDialog(this);
        const int result = dialog->exec();
        // exec() has returned and its result is already copied, so the dialog can go now instead
        // of piling up as a child of the page. Cancelling asks for no rebuild.
        dialog->deleteLater();
        if (result == QDialog::Accepted)
            emit restartRequested(false);
    } else if (cmd == QLatin1String("testing")) {
        // The old state is read before the switch, so the toast names the new one: if testing was
        // on, it says "Testing off".
        const bool was = isTestingMode();
        setTestingMode(!was);
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                                   was ? QStringLiteral("Testing off") : QStringLiteral("Testing on"), true, 0);
        emit restartRequested(false);
    } else if (cmd == QLatin1String("refresh")) {
        // Changes no option; it only has the window rebuilt.
        emit restartRequested(false);
    } else if (cmd == QLatin1String("retina")) {
        const bool was = hiDpiImagesEnabled();
        setHiDpiImagesEnabled(!was);
        CoToastHolder::postMessage(CoToastHolder::anchorPoint(this),
                                   was ? QStringLiteral("Retina off") : QStringLiteral("Retina on"), true, 0);
        // Emitted after the option is set, so a rebuild that starts at once already sees the new
        // value.
        emit restartRequested(false);
    }
}
