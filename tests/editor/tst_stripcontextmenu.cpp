#include "browser/strip/HIconListModel.h"
#include "browser/strip/HIconListView.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/strip/HIconListContextMenuHelper.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

const int ImageRole = Qt::UserRole + 10;
const int SourceRole = Qt::UserRole + 11;

// A strip of picture cells: a source image and an edited image per cell.
class PictureStripModel : public HIconListModel {
public:
    struct Cell {
        QString name;
        QImage source;
        QImage edited;
    };
    QList<Cell> cells;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : cells.size(); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= cells.size())
            return QVariant();
        const Cell& c = cells.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::UserRole + 2:
            return c.name;
        case Qt::UserRole + 6:
            return c.edited.isNull() ? c.source : c.edited;
        case ImageRole:
            return c.edited;
        case SourceRole:
            return c.source;
        default:
            return QVariant();
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != ImageRole)
            return false;
        cells[index.row()].edited = value.value<QImage>();
        emit dataChanged(index, index, {role});
        return true;
    }
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override
    {
        if (parent.isValid() || row < 0 || row + count > cells.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        for (int i = 0; i < count; ++i)
            cells.removeAt(row);
        endRemoveRows();
        return true;
    }
    void clear() override
    {
        beginResetModel();
        cells.clear();
        endResetModel();
    }
    void moveRows(int, int, int) override {}
    bool acceptsMimeData(const QMimeData*) const override { return false; }
    int insertMimeData(const QMimeData*, int, int*, int*) override { return 0; }
    int insertFiles(const QStringList&, int, int*, int*) override { return 0; }
    int duplicateItems(const QModelIndexList& indexes, int* first, int* last) override
    {
        if (indexes.isEmpty())
            return 0;
        const int at = cells.size();
        beginInsertRows(QModelIndex(), at, at + indexes.size() - 1);
        for (const QModelIndex& index : indexes)
            cells.append(cells.at(index.row()));
        endInsertRows();
        *first = at;
        *last = at + indexes.size() - 1;
        return indexes.size();
    }
};

QImage picture(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    // A marked corner shows which way the picture turned.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, Qt::white);
    return image;
}

// Chooses the menu entry with the command once the menu is open; runs more after choosing.
void chooseOnOpen(const QString& command, std::function<void()> after = nullptr, bool* wasEnabled = nullptr)
{
    QTimer::singleShot(0, [command, after, wasEnabled]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            chooseOnOpen(command, after, wasEnabled);
            return;
        }
        QAction* target = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->property("_cmd").toString() == command)
                target = a;
        }
        if (wasEnabled)
            *wasEnabled = target && target->isEnabled();
        if (target && target->isEnabled()) {
            menu->setActiveAction(target);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
        if (after)
            after();
    });
}

QStringList menuCommands(QMenu* menu)
{
    QStringList list;
    for (QAction* a : menu->actions())
        list << (a->isSeparator() ? QStringLiteral("|") : a->property("_cmd").toString());
    return list;
}

} // namespace

class TestStripContextMenu : public QObject {
    Q_OBJECT
private:
    PictureStripModel* m_model = nullptr;
    HIconListView* m_view = nullptr;
    HIconListContextMenuHelper* m_helper = nullptr;

    void selectRows(const QList<int>& rows)
    {
        m_view->selectionModel()->clearSelection();
        for (int r : rows)
            m_view->selectionModel()->select(m_model->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    void init()
    {
        m_view = new HIconListView();
        m_model = new PictureStripModel();
        m_model->setParent(m_view);
        m_model->cells = {{"a", picture(120, 60, Qt::red), QImage()},
                          {"b", picture(120, 60, Qt::green), QImage()},
                          {"c", picture(120, 60, Qt::blue), QImage()}};
        m_view->setModel(m_model);
        m_view->setContextMenuPolicy(Qt::CustomContextMenu);
        m_view->resize(500, 140);
        m_view->show();
        m_helper = new HIconListContextMenuHelper(m_view, ImageRole, SourceRole, false);
    }
    void cleanup()
    {
        delete m_view;
        m_view = nullptr;
    }
    void cleanupTestCase() { FilterWorkerControllerHolder::instance()->onQuit(); }

    void entriesFollowTheSelection();
    void rotationReportsOneProgressOverAllRows();
    void secondQuickEditDuringARunIsRefused();
    void failedRunKeepsItsCell();
    void restoreClearsEdits();
    void duplicateSelectsTheCopies();
    void pageCommandsGoToThePage();
};

void TestStripContextMenu::entriesFollowTheSelection()
{
    QStringList seen;
    selectRows({0, 1});
    QTimer::singleShot(0, [&seen]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            seen = menuCommands(menu);
            for (QAction* a : menu->actions()) {
                if (a->property("_cmd") == "clipboard")
                    seen << (a->isEnabled() ? "clipboard on" : "clipboard off");
                if (a->property("_cmd") == "restore")
                    seen << (a->isEnabled() ? "restore on" : "restore off");
            }
            menu->close();
        }
    });
    QVERIFY(!m_helper->showMenu(QPoint(5, 5)));
    QCOMPARE(seen, (QStringList{"remove", "duplicate", "clipboard", "|", "restore", "rotate90", "rotate270", "grayscale",
                                "sepia", "bandicoot", "bw", "negative", "brighten", "darken", "deepen",
                                "clipboard off", "restore off"}));

    // Without images the strip offers only the cell commands.
    HIconListContextMenuHelper plain(m_view, -1, -1, true);
    QTimer::singleShot(0, [&seen]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu) {
            seen = menuCommands(menu);
            menu->close();
        }
    });
    QVERIFY(!plain.showMenu(QPoint(5, 5)));
    QCOMPARE(seen, (QStringList{"remove", "clipboard"}));
}

void TestStripContextMenu::rotationReportsOneProgressOverAllRows()
{
    QSignalSpy started(m_helper, &HIconListContextMenuHelper::filterStarted);
    QSignalSpy finished(m_helper, &HIconListContextMenuHelper::filterFinished);
    // Each progress value with the number of cells already done when it came.
    QList<QPair<int, int>> progress;
    int stored = 0;
    connect(m_model, &QAbstractItemModel::dataChanged, this, [&stored]() { ++stored; });
    connect(m_helper, &HIconListContextMenuHelper::filterProgressChanged, this,
            [&](int p) { progress.append(qMakePair(p, stored)); });
    selectRows({0, 1, 2});
    chooseOnOpen(QStringLiteral("rotate90"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(started.count(), 1);
    QVERIFY(!m_helper->isProcessing());
    QCOMPARE(stored, 3);
    QVERIFY(!progress.isEmpty());
    for (const auto& p : progress) {
        const int row = p.second;
        QVERIFY2(p.first >= row * 100 / 3 && p.first <= (row + 1) * 100 / 3,
                 qPrintable(QStringLiteral("%1 while on row %2").arg(p.first).arg(row)));
    }
    for (const auto& cell : m_model->cells) {
        QCOMPARE(cell.edited.size(), QSize(60, 120));
        // Turned right: the marked top-left corner is now at the top right.
        QCOMPARE(cell.edited.pixelColor(58, 1), QColor(Qt::white));
        QVERIFY(cell.source.size() == QSize(120, 60));
    }
}

void TestStripContextMenu::secondQuickEditDuringARunIsRefused()
{
    QSignalSpy started(m_helper, &HIconListContextMenuHelper::filterStarted);
    QSignalSpy finished(m_helper, &HIconListContextMenuHelper::filterFinished);
    int maxProgress = -1;
    bool regressed = false;
    connect(m_helper, &HIconListContextMenuHelper::filterProgressChanged, this, [&](int p) {
        regressed = regressed || p < maxProgress;
        maxProgress = qMax(maxProgress, p);
    });
    // Bigger cells keep the first run busy while the second choice is made.
    for (auto& cell : m_model->cells)
        cell.source = picture(1200, 600, cell.source.pixelColor(10, 10));
    selectRows({0, 1, 2});
    bool grayEnabled = true;
    chooseOnOpen(QStringLiteral("rotate90"), [&]() {
        QTimer::singleShot(0, [&]() {
            if (!m_helper->isProcessing())
                return;
            selectRows({0});
            chooseOnOpen(QStringLiteral("grayscale"), nullptr, &grayEnabled);
            m_helper->showMenu(QPoint(5, 5));
        });
    });
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
    QTest::qWait(50);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!grayEnabled);
    QVERIFY(!regressed);
    // Every cell was turned and none was recoloured.
    for (const auto& cell : m_model->cells) {
        QCOMPARE(cell.edited.size(), QSize(600, 1200));
        const QColor c = cell.edited.pixelColor(300, 600);
        QVERIFY(c.red() != c.green() || c.green() != c.blue());
    }

    // Once idle, the next quick edit runs.
    selectRows({0});
    chooseOnOpen(QStringLiteral("grayscale"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
    const QColor gray = m_model->cells.at(0).edited.pixelColor(300, 300);
    QCOMPARE(gray.red(), gray.green());
}

void TestStripContextMenu::failedRunKeepsItsCell()
{
    const QImage earlier = picture(30, 30, Qt::yellow);
    m_model->cells[1].source = QImage();
    m_model->cells[1].edited = earlier;
    QSignalSpy finished(m_helper, &HIconListContextMenuHelper::filterFinished);
    selectRows({0, 1});
    chooseOnOpen(QStringLiteral("negative"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
    QCOMPARE(m_model->cells.at(1).edited, earlier);
    QCOMPARE(m_model->cells.at(0).edited.pixelColor(50, 30), QColor(0, 255, 255));
}

void TestStripContextMenu::restoreClearsEdits()
{
    m_model->cells[0].edited = picture(10, 10, Qt::black);
    m_model->cells[2].edited = picture(10, 10, Qt::black);
    QSignalSpy started(m_helper, &HIconListContextMenuHelper::filterStarted);
    QSignalSpy finished(m_helper, &HIconListContextMenuHelper::filterFinished);
    selectRows({0, 1});
    bool enabled = false;
    chooseOnOpen(QStringLiteral("restore"), nullptr, &enabled);
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QVERIFY(enabled);
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    QVERIFY(m_model->cells.at(0).edited.isNull());
    QVERIFY(!m_model->cells.at(2).edited.isNull());
}

void TestStripContextMenu::duplicateSelectsTheCopies()
{
    selectRows({1});
    chooseOnOpen(QStringLiteral("duplicate"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QCOMPARE(m_model->rowCount(), 4);
    QCOMPARE(m_model->cells.at(3).name, QStringLiteral("b"));
    const QModelIndexList selected = m_view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 3);
    QCOMPARE(m_view->currentIndex().row(), 3);
}

void TestStripContextMenu::pageCommandsGoToThePage()
{
    m_helper->setEmptyCellEnabled();
    QSignalSpy requested(m_helper, &HIconListContextMenuHelper::menuRequested);
    m_view->selectionModel()->clearSelection();
    chooseOnOpen(QStringLiteral("empty"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toString(), QStringLiteral("empty"));

    chooseOnOpen(QStringLiteral("removeall"));
    QVERIFY(m_helper->showMenu(QPoint(5, 5)));
    QCOMPARE(m_model->rowCount(), 0);
}

QTEST_MAIN(TestStripContextMenu)

#include "tst_stripcontextmenu.moc"
