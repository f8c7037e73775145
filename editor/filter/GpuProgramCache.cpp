#include "editor/filter/GpuProgramCache.h"
#include "common/fs/RegularFile.h"
#include "common/shell/Resources.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Cache {
    QMutex mutex;
    QHash<cl_device_id, cl_context> contexts;
    QHash<QPair<cl_device_id, QString>, cl_program> programs;
};

Cache& cache()
{
    // Never destroyed: the OpenCL library may be gone by the time static objects are.
    static Cache* c = new Cache;
    return *c;
}

// The program text with each line #include "name.cl" replaced by that built-in shader file, once
// per file, from the same shader folder; the device compiler has no file system to look in.
// False when a file is missing.
bool readSource(const QString& path, int depth, QStringList& included, QByteArray& out)
{
    // Program texts may come from an external resource folder: regular files only.
    QFile file;
    if (depth > 4 || !RegularFile::open(file, path, qint64(4) << 20))
        return false;
    file.setTextModeEnabled(true);
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\"\\s*$"));
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        const QRegularExpressionMatch m = include.match(QString::fromLatin1(line).trimmed());
        if (!m.hasMatch()) {
            out += line;
            continue;
        }
        const QString shared = GpuProgramCache::resourcePath(m.captured(1));
        if (shared.isEmpty())
            return false;
        if (included.contains(shared))
            continue;
        included.append(shared);
        if (!readSource(shared, depth + 1, included, out))
            return false;
        if (!out.endsWith('\n'))
            out += '\n';
    }
    return true;
}

cl_program build(cl_context context, cl_device_id device, const QString& path)
{
    QByteArray source;
    if (!GpuProgramCache::programSource(path, &source))
        return nullptr;
    const char* text = source.constData(); // NUL-terminated by QByteArray
    cl_int err = CL_SUCCESS;
    cl_program program = clCreateProgramWithSource(context, 1, &text, nullptr, &err);
    if (!program || err != CL_SUCCESS)
        return nullptr;
    if (clBuildProgram(program, 1, &device, nullptr, nullptr, nullptr) != CL_SUCCESS) {
        clReleaseProgram(program);
        return nullptr;
    }
    return program;
}

} // namespace

QString GpuProgramCache::resourcePath(const QString& fileName)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (!plain.match(fileName).hasMatch() || fileName.contains(QLatin1String("..")))
        return QString();
    // An external resource folder, when one is set, holds the shaders in its own res/shader.
    return toResourceUrl(QStringLiteral(":/res/shader/") + fileName);
}

bool GpuProgramCache::programSource(const QString& path, QByteArray* source)
{
    QStringList included{path};
    QByteArray text;
    if (!readSource(path, 0, included, text))
        return false;
    *source = text;
    return true;
}

bool GpuProgramCache::acquire(cl_platform_id platform, cl_device_id device, const QString& fileName,
                              cl_context* context, cl_program* program)
{
    *context = nullptr;
    *program = nullptr;
    const QString path = resourcePath(fileName);
    if (path.isEmpty() || !device)
        return false;
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    cl_context ctx = c.contexts.value(device, nullptr);
    if (!ctx) {
        const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, cl_context_properties(platform), 0};
        cl_int err = CL_SUCCESS;
        ctx = clCreateContext(properties, 1, &device, nullptr, nullptr, &err);
        if (!ctx || err != CL_SUCCESS)
            return false;
        c.contexts.insert(device, ctx);
    }
    // By the file read, so a program of another resource folder is built anew.
    const QPair<cl_device_id, QString> key(device, path);
    cl_program prog = c.programs.value(key, nullptr);
    if (!prog) {
        prog = build(ctx, device, path);
        if (!prog)
            return false;
        c.programs.insert(key, prog);
    }
    clRetainContext(ctx);
    clRetainProgram(prog);
    *context = ctx;
    *program = prog;
    return true;
}

void GpuProgramCache::clear()
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    for (cl_program p : qAsConst(c.programs))
        clReleaseProgram(p);
    for (cl_context ctx : qAsConst(c.contexts))
        clReleaseContext(ctx);
    c.programs.clear();
    c.contexts.clear();
}

int GpuProgramCache::size()
{
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    return c.programs.size();
}
