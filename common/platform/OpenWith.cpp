#include "common/platform/OpenWith.h"

#include <QFile>

// GIO's headers use "signals" as a field name; Qt's keyword stays off while they are read.
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#define signals Q_SIGNALS

namespace FS {

namespace {

QString contentTypeOf(const QString& filePath)
{
    GFile* file = g_file_new_for_path(QFile::encodeName(filePath).constData());
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    QString type;
    if (info) {
        if (const char* t = g_file_info_get_content_type(info))
            type = QString::fromUtf8(t);
        g_object_unref(info);
    }
    g_object_unref(file);
    if (type.isEmpty()) {
        gboolean uncertain = FALSE;
        gchar* guessed = g_content_type_guess(QFile::encodeName(filePath).constData(), nullptr, 0, &uncertain);
        if (guessed) {
            type = QString::fromUtf8(guessed);
            g_free(guessed);
        }
    }
    return type;
}

DesktopApplication describe(GAppInfo* app)
{
    DesktopApplication out;
    if (const char* id = g_app_info_get_id(app))
        out.id = QString::fromUtf8(id);
    if (const char* name = g_app_info_get_name(app))
        out.name = QString::fromUtf8(name);
    if (GIcon* icon = g_app_info_get_icon(app)) {
        if (G_IS_THEMED_ICON(icon)) {
            const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
            if (names && names[0])
                out.iconName = QString::fromUtf8(names[0]);
        }
    }
    return out;
}

} // namespace

QList<DesktopApplication> applicationsFor(const QString& filePath)
{
    QList<DesktopApplication> result;
    const QString type = contentTypeOf(filePath);
    if (type.isEmpty())
        return result;
    const QByteArray typeBytes = type.toUtf8();
    QString defaultId;
    if (GAppInfo* preferred = g_app_info_get_default_for_type(typeBytes.constData(), FALSE)) {
        const DesktopApplication app = describe(preferred);
        g_object_unref(preferred);
        if (!app.id.isEmpty()) {
            defaultId = app.id;
            result.append(app);
        }
    }
    GList* all = g_app_info_get_all_for_type(typeBytes.constData());
    for (GList* it = all; it; it = it->next) {
        auto* app = static_cast<GAppInfo*>(it->data);
        if (!g_app_info_should_show(app))
            continue;
        const DesktopApplication described = describe(app);
        if (!described.id.isEmpty() && described.id != defaultId)
            result.append(described);
    }
    g_list_free_full(all, g_object_unref);
    return result;
}

bool openFileWith(const QString& applicationId, const QString& filePath, QString* error)
{
    GDesktopAppInfo* app = g_desktop_app_info_new(applicationId.toUtf8().constData());
    if (!app) {
        if (error)
            *error = applicationId;
        return false;
    }
    GFile* file = g_file_new_for_path(QFile::encodeName(filePath).constData());
    GList files{file, nullptr, nullptr};
    GError* failure = nullptr;
    const bool ok = g_app_info_launch(G_APP_INFO(app), &files, nullptr, &failure);
    if (!ok && error)
        *error = failure ? QString::fromUtf8(failure->message) : applicationId;
    if (failure)
        g_error_free(failure);
    g_object_unref(file);
    g_object_unref(app);
    return ok;
}

} // namespace FS
