/*
 * Wraps two GLib path calls for std::string.
 */
#include "raw/exif/PathUtils.h"

#include <glib.h>

std::string buildFilename(const std::string& first, const std::string& second)
{
    gchar* joined = g_build_filename(first.c_str(), second.c_str(), nullptr);
    // Copied before g_free, because the caller owns the buffer that g_build_filename returns.
    std::string result = joined ? joined : "";
    g_free(joined);
    return result;
}

bool isAbsolutePath(const std::string& path)
{
    return g_path_is_absolute(path.c_str());
}
