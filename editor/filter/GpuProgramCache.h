#pragma once

#include <CL/cl.h>

#include <QByteArray>
#include <QString>

// Built OpenCL programs by device and file, with one context per device, kept for the life of
// the process so that a kernel call does not compile its program again. Programs are read from
// ":/res/shader/" through toResourceUrl, so an external resource folder supplies its own.
class GpuProgramCache {
public:
    // The device's context and the program of fileName built for it, each retained for the
    // caller (who releases both). False when the file is not a plain built-in shader name, is
    // missing, or does not build; a failed build is not kept.
    static bool acquire(cl_platform_id platform, cl_device_id device, const QString& fileName, cl_context* context,
                        cl_program* program);
    // Drops every kept program and context; runners holding them keep their own references.
    static void clear();
    static int size();
    // The path of a shader file (under the external resource folder when one is set), or empty
    // when the name is not a plain file name.
    static QString resourcePath(const QString& fileName);
    // The text of the shader file at path with its #include "name.cl" lines filled in from the
    // shader files of the same folder; false when one is missing or the includes nest too deep.
    static bool programSource(const QString& path, QByteArray* source);
};
