// The libmpv entry points the player calls, loaded when the first player starts instead of
// being linked: libmpv and what it needs are most of the program's shared libraries, and
// every library the program starts with costs start-up time in the dynamic loader. Without
// the library mpv_create answers null, which the player reports as its start failure.
#include <mpv/client.h>
#include <mpv/render.h>

#include <dlfcn.h>
#include <string>

namespace {

// The library's major version follows the client API's major version.
std::string libraryName()
{
    return "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16);
}

// The library stays loaded for the life of the process.
template <typename F>
F resolve(const char* name)
{
    static void* const handle = dlopen(libraryName().c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
}

} // namespace

// Each entry point resolves its library function once (thread-safe static) and calls it.
#define DMX_REAL(name) static const auto real = resolve<decltype(&name)>(#name)

extern "C" {

mpv_handle* mpv_create(void)
{
    DMX_REAL(mpv_create);
    return real ? real() : nullptr;
}

int mpv_initialize(mpv_handle* ctx)
{
    DMX_REAL(mpv_initialize);
    return real ? real(ctx) : MPV_ERROR_UNINITIALIZED;
}

void mpv_terminate_destroy(mpv_handle* ctx)
{
    DMX_REAL(mpv_terminate_destroy);
    if (real)
        real(ctx);
}

const char* mpv_error_string(int error)
{
    DMX_REAL(mpv_error_string);
    return real ? real(error) : "libmpv is not available";
}

void mpv_free(void* data)
{
    DMX_REAL(mpv_free);
    if (real)
        real(data);
}

int mpv_set_option_string(mpv_handle* ctx, const char* name, const char* data)
{
    DMX_REAL(mpv_set_option_string);
    return real ? real(ctx, name, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_command_async(mpv_handle* ctx, uint64_t reply_userdata, const char** args)
{
    DMX_REAL(mpv_command_async);
    return real ? real(ctx, reply_userdata, args) : MPV_ERROR_UNINITIALIZED;
}

int mpv_get_property(mpv_handle* ctx, const char* name, mpv_format format, void* data)
{
    DMX_REAL(mpv_get_property);
    return real ? real(ctx, name, format, data) : MPV_ERROR_UNINITIALIZED;
}

char* mpv_get_property_string(mpv_handle* ctx, const char* name)
{
    DMX_REAL(mpv_get_property_string);
    return real ? real(ctx, name) : nullptr;
}

int mpv_set_property(mpv_handle* ctx, const char* name, mpv_format format, void* data)
{
    DMX_REAL(mpv_set_property);
    return real ? real(ctx, name, format, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_set_property_async(mpv_handle* ctx, uint64_t reply_userdata, const char* name, mpv_format format,
                           void* data)
{
    DMX_REAL(mpv_set_property_async);
    return real ? real(ctx, reply_userdata, name, format, data) : MPV_ERROR_UNINITIALIZED;
}

int mpv_observe_property(mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format)
{
    DMX_REAL(mpv_observe_property);
    return real ? real(mpv, reply_userdata, name, format) : MPV_ERROR_UNINITIALIZED;
}

mpv_event* mpv_wait_event(mpv_handle* ctx, double timeout)
{
    DMX_REAL(mpv_wait_event);
    return real ? real(ctx, timeout) : nullptr;
}

void mpv_set_wakeup_callback(mpv_handle* ctx, void (*cb)(void* d), void* d)
{
    DMX_REAL(mpv_set_wakeup_callback);
    if (real)
        real(ctx, cb, d);
}

int mpv_render_context_create(mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params)
{
    DMX_REAL(mpv_render_context_create);
    return real ? real(res, mpv, params) : MPV_ERROR_UNINITIALIZED;
}

void mpv_render_context_free(mpv_render_context* ctx)
{
    DMX_REAL(mpv_render_context_free);
    if (real)
        real(ctx);
}

int mpv_render_context_render(mpv_render_context* ctx, mpv_render_param* params)
{
    DMX_REAL(mpv_render_context_render);
    return real ? real(ctx, params) : MPV_ERROR_UNINITIALIZED;
}

void mpv_render_context_set_update_callback(mpv_render_context* ctx, mpv_render_update_fn callback,
                                            void* callback_ctx)
{
    DMX_REAL(mpv_render_context_set_update_callback);
    if (real)
        real(ctx, callback, callback_ctx);
}

uint64_t mpv_render_context_update(mpv_render_context* ctx)
{
    DMX_REAL(mpv_render_context_update);
    return real ? real(ctx) : 0;
}

} // extern "C"

#undef DMX_REAL
