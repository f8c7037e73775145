// The text template store: a "userset.sqlite" file as found in the data folder, listed, its
// values parsed and its entries renamed, moved and deleted. Each input runs the changes its
// selector names (StoreOps.h); the open, the list and the parse run on all.
#include "FuzzSupport.h"
#include "SqlitePool.h"
#include "StoreOps.h"

#include "common/shell/UserSetDatabase.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/UserSetListModel.h"
#include "image/Exif.h"
#include "image/text/NameTemplateTags.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The program's own store, three 4 KiB pages, fits; every page is checked at open.
    if (size > 16 * 1024)
        return 0;
    Fuzz::useSqlitePool();
    const QString path = Fuzz::folder() + QStringLiteral("/userset.sqlite");
    // A file moved aside by an earlier input must not be what this one opens.
    QFile::remove(path + QStringLiteral(".broken"));
    Fuzz::writeFile(QStringLiteral("userset.sqlite"), Fuzz::bytes(data, size));
    {
        UserSetDatabase store(path, QStringLiteral("fuzz_userset"));
        const QList<UserSetItem> items = store.list(UserSetDatabase::TextTemplate);
        // The same for every input.
        static const NameTemplateTagMap tags = nameTemplateTagValues(IMG::Exif(), QStringLiteral("/a/b"),
                                                                     QStringLiteral("c.jpg"), QDateTime());
        for (const UserSetItem& item : items) {
            const QVariantMap object = JsonConverter::fromJsonString(item.value, nullptr)
                                           .value(QStringLiteral("object"))
                                           .toMap();
            (void)expandNameTemplateLines(object.value(QStringLiteral("text")).toString(), tags);
        }
        const Fuzz::StoreOps ops(data, size);
        if (ops.runsAny(0, 4)) {
            // The popup's model does the reordering, renaming and deleting.
            UserSetListModel model(UserSetDatabase::TextTemplate, &store);
            const int count = model.rowCount();
            if (count > 0) {
                if (ops.runs(0))
                    (void)model.moveItem(0, count - 1);
                if (ops.runs(1))
                    (void)model.moveItem(model.rowCount() - 1, 0);
                if (ops.runs(2))
                    (void)model.renameItem(0, QStringLiteral("renamed"));
                if (ops.runs(3))
                    (void)model.removeItem(0);
                if (ops.runs(4))
                    model.reload();
            }
        }
        if (ops.runs(5))
            (void)store.insert(UserSetDatabase::TextTemplate, QStringLiteral("new"), QStringLiteral("{}"));
    }
    return 0;
}
