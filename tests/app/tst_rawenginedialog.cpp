/*
 * Tests the dialog that picks the raw engine, from its controls through the config store to the
 * next raw file loaded. A test starts with an emptied store, builds a dialog and reads its widgets
 * through controls(); where the answer matters, runAndPress() drives a modal run. The store hangs
 * on the application and outlives the dialog, so reopenStore() closes it wherever a test must see
 * what was written out rather than what is held in memory. Accepting is not the whole road: the
 * tests call saveSettings() after it.
 */
#include "DngWriter.h"
#include "ProgramResources.h"

#include "app/RawEngineDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "image/Image.h"
#include "raw/RawRoutes.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const QString systemKey = QStringLiteral("System/RawEngineSystem");
const QString toneKey = QStringLiteral("System/RawToneCurve");

// Closing the store flushes it; the next call opens config.sqlite again, as a new start would.
void reopenStore()
{
    // The store is looked up by type among the application's direct children. If none is open,
    // findChild gives null and deleting null does nothing, so the call needs no check.
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

struct Controls {
    QRadioButton* system = nullptr;
    QRadioButton* own = nullptr;
    QCheckBox* toneCurve = nullptr;
    QLabel* comment = nullptr;
};

Controls controls(RawEngineDialog& dialog)
{
    Controls c;
    // The buttons are told apart by text alone: the one ending in (Default) is taken for the
    // system engine, the other for the own engine. A third radio button would overwrite one of the
    // two pointers.
    for (QRadioButton* r : dialog.findChildren<QRadioButton*>())
        (r->text().endsWith(QLatin1String("(Default)")) ? c.system : c.own) = r;
    c.toneCurve = dialog.findChild<QCheckBox*>();
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (l->property("_fontSize").toString() == QLatin1String("small"))
            c.comment = l;
    }
    return c;
}

// Runs the dialog modally and presses one of its buttons once it shows.
int runAndPress(RawEngineDialog& dialog, QDialogButtonBox::StandardButton which,
                const std::function<void(Controls&)>& change = {})
{
    // The timer is set before exec() blocks and fires from the dialog's own event loop. The lambda
    // can hold references to this function's arguments because exec() keeps the frame alive while
    // the button is pressed.
    QTimer::singleShot(0, &dialog, [&] {
        Controls c = controls(dialog);
        if (change)
            change(c);
        dialog.findChild<QDialogButtonBox*>()->button(which)->click();
    });
    return dialog.exec();
}

} // namespace

class TestRawEngineDialog : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        RAW::installRoutes();
    }
    void init()
    {
        CoConfigStore::reset();
        reopenStore();
    }

    void emptySettingsChooseTheSystemEngine()
    {
        RawEngineDialog dialog;
        const Controls c = controls(dialog);
        QVERIFY(c.system && c.own && c.toneCurve && c.comment);
        QVERIFY(c.system->isChecked());
        QVERIFY(!c.own->isChecked());
        QVERIFY(c.toneCurve->isChecked());
        QVERIFY(!c.toneCurve->isEnabled());
        QCOMPARE(c.system->text(), QStringLiteral("System Decoder (Default)"));
        QVERIFY(c.comment->text().contains(QStringLiteral("System Decoder")));
        QVERIFY(!c.comment->text().contains(QStringLiteral("%1")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Raw Engine"));
    }

    void switchingEnginesTogglesTheToneCurveBox()
    {
        RawEngineDialog dialog;
        Controls c = controls(dialog);
        c.own->click();
        QVERIFY(c.toneCurve->isEnabled());
        QVERIFY(c.comment->text().contains(QStringLiteral("Duskmeadow Raw Engine")));
        c.toneCurve->click();
        QVERIFY(!c.toneCurve->isChecked());
        c.system->click();
        QVERIFY(!c.toneCurve->isEnabled());
        // Disabling the box must not touch its check mark: it was cleared on the own engine and
        // has to stay cleared here.
        QVERIFY(!c.toneCurve->isChecked());
        QVERIFY(c.comment->text().contains(QStringLiteral("System Decoder")));
    }

    void storedOwnEngineIsShown()
    {
        CoConfigStore::setValue(systemKey, false);
        CoConfigStore::setValue(toneKey, false);
        RawEngineDialog dialog;
        const Controls c = controls(dialog);
        QVERIFY(c.own->isChecked());
        QVERIFY(c.toneCurve->isEnabled());
        QVERIFY(!c.toneCurve->isChecked());
    }

    void okWithTheSystemEngineStoresTheDisabledBox()
    {
        CoConfigStore::setValue(toneKey, false);
        RawEngineDialog dialog;
        // On the own engine, the box checked, then back to the system engine: the box keeps its state.
        QCOMPARE(runAndPress(dialog, QDialogButtonBox::Ok,
                             [](Controls& c) {
                                 c.own->click();
                                 c.toneCurve->click();
                                 c.system->click();
                             }),
                 int(QDialog::Accepted));
        dialog.saveSettings();
        reopenStore();
        // Both defaults are false, so a key that was not written fails the comparison instead of
        // passing by its default.
        QCOMPARE(CoConfigStore::value(toneKey, false).toBool(), true);
        QCOMPARE(CoConfigStore::value(systemKey, false).toBool(), true);
    }

    void cancelWritesNothing()
    {
        {
            // The inner block destroys the dialog before the store is reopened, so a write made on
            // destruction would be noticed too.
            RawEngineDialog dialog;
            QCOMPARE(runAndPress(dialog, QDialogButtonBox::Cancel,
                                 [](Controls& c) {
                                     c.own->click();
                                     c.toneCurve->click();
                                 }),
                     int(QDialog::Rejected));
        }
        reopenStore();
        // Without a default, a missing key gives an invalid QVariant, which tells a choice that
        // was not written from a stored false.
        QVERIFY(!CoConfigStore::value(systemKey).isValid());
        QVERIFY(!CoConfigStore::value(toneKey).isValid());
        QCOMPARE(RawEngineDialog::engineName(), QStringLiteral("System Decoder"));
    }

    // What the preferences do after OK: store, show the new name; the next raw file follows.
    void acceptedChoiceReachesTheNextRawFile_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("sourceType");
        QTest::newRow("own engine") << true << "Duskmeadow Raw Engine" << int(IMG::Image::SourceRawEngine);
        QTest::newRow("system engine") << false << "System Decoder" << int(IMG::Image::SourceSystemRaw);
    }
    void acceptedChoiceReachesTheNextRawFile()
    {
        QFETCH(bool, own);
        QFETCH(QString, name);
        QFETCH(int, sourceType);
        // The store is empty after init(), which already means the system engine. For the system
        // row the own engine is stored first, so in both rows the click really changes the choice.
        if (!own)
            CoConfigStore::setValue(systemKey, false);
        RawEngineDialog dialog;
        QCOMPARE(runAndPress(dialog, QDialogButtonBox::Ok,
                             [own](Controls& c) { (own ? c.own : c.system)->click(); }),
                 int(QDialog::Accepted));
        dialog.saveSettings();
        reopenStore();
        QCOMPARE(CoConfigStore::value(systemKey).toBool(), !own);
        QCOMPARE(RawEngineDialog::engineName(), name);

        // The flag turns into 1 or 0, so the rows write next1.dng and next0.dng and do not share a
        // file.
        const QString path = m_dir.filePath(QStringLiteral("next%1.dng").arg(own));
        QVERIFY(DngWriter().write(path));
        IMG::Image image;
        QVERIFY(image.load(path, QSize(), 0u, 0));
        QCOMPARE(image.sourceType(), sourceType);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    loadProgramResources();
    TestRawEngineDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rawenginedialog.moc"
