/*
 * Decodes HEIF-family files through libheif, which is resolved at run time instead of linked: Heif
 * holds one function pointer for each libheif call used, filled once per process by library().
 * recognizes() and decode() both look for the "ftyp" box first, so other files never load the
 * library. decode() then walks context, primary handle, size check, decoding options and decoded
 * image, each held by a unique_ptr whose deleter calls back through Heif::library(), so every
 * early return frees what was taken so far. copied() finally moves the interleaved pixels into a
 * QImage of its own.
 */
#include "services/HeifImageDecoder.h"

#include <QLibrary>

#include <libheif/heif.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// libheif and the codecs it loads with it (x265, libde265, dav1d, aom) are
// loaded at the first file that starts like one of its family, not at
// launch: loading and setting them up cost every launch about 4 ms before
// the tray icon and 2 MB of memory, for files most people never open. None
// when the library cannot be loaded; then no file is taken for one.
struct Heif {
    // Each pointer is null until load() fills it; a table is only handed out once all of them are
    // resolved, so callers never check them one by one.
    decltype(&heif_check_filetype) checkFiletype = nullptr;
    decltype(&heif_context_alloc) contextAlloc = nullptr;
    decltype(&heif_context_free) contextFree = nullptr;
    decltype(&heif_context_read_from_memory_without_copy) readFromMemory = nullptr;
    decltype(&heif_context_get_primary_image_handle) primaryHandle = nullptr;
    decltype(&heif_image_handle_release) handleRelease = nullptr;
    decltype(&heif_image_handle_get_ispe_width) ispeWidth = nullptr;
    decltype(&heif_image_handle_get_ispe_height) ispeHeight = nullptr;
    decltype(&heif_image_handle_get_width) handleWidth = nullptr;
    decltype(&heif_image_handle_get_height) handleHeight = nullptr;
    decltype(&heif_image_handle_has_alpha_channel) hasAlpha = nullptr;
    decltype(&heif_image_handle_is_premultiplied_alpha) isPremultiplied = nullptr;
    decltype(&heif_decoding_options_alloc) optionsAlloc = nullptr;
    decltype(&heif_decoding_options_free) optionsFree = nullptr;
    decltype(&heif_decode_image) decodeImage = nullptr;
    decltype(&heif_image_release) imageRelease = nullptr;
    decltype(&heif_image_get_width) imageWidth = nullptr;
    decltype(&heif_image_get_height) imageHeight = nullptr;
    decltype(&heif_image_get_plane_readonly) planeReadonly = nullptr;

    // The function-local static is initialised once, on the first call from any thread; every
    // later call returns the same pointer, or the same null when loading failed, without trying
    // again.
    static const Heif *library()
    {
        static const std::unique_ptr<const Heif> loaded = load();
        return loaded.get();
    }

private:
    static std::unique_ptr<const Heif> load()
    {
        // Never unloaded: the process keeps what it loaded.
        static QLibrary library(QStringLiteral("heif"), 1);
        // A library that cannot be found gives null here and, through the cached result, on every
        // later call to library().
        if (!library.load())
            return nullptr;
        auto heif = std::make_unique<Heif>();
        bool complete = true;
        // Casts the untyped symbol to the pointer's own type and keeps `complete` false from the
        // first missing name on, while still resolving the rest.
        const auto resolve = [&](auto &function, const char *name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
            complete = complete && function;
        };
        resolve(heif->checkFiletype, "heif_check_filetype");
        resolve(heif->contextAlloc, "heif_context_alloc");
        resolve(heif->contextFree, "heif_context_free");
        resolve(heif->readFromMemory, "heif_context_read_from_memory_without_copy");
        resolve(heif->primaryHandle, "heif_context_get_primary_image_handle");
        resolve(heif->handleRelease, "heif_image_handle_release");
        resolve(heif->ispeWidth, "heif_image_handle_get_ispe_width");
        resolve(heif->ispeHeight, "heif_image_handle_get_ispe_height");
        resolve(heif->handleWidth, "heif_image_handle_get_width");
        resolve(heif->handleHeight, "heif_image_handle_get_height");
        resolve(heif->hasAlpha, "heif_image_handle_has_alpha_channel");
        resolve(heif->isPremultiplied, "heif_image_handle_is_premultiplied_alpha");
        resolve(heif->optionsAlloc, "heif_decoding_options_alloc");
        resolve(heif->optionsFree, "heif_decoding_options_free");
        resolve(heif->decodeImage, "heif_decode_image");
        resolve(heif->imageRelease, "heif_image_release");
        resolve(heif->imageWidth, "heif_image_get_width");
        resolve(heif->imageHeight, "heif_image_get_height");
        resolve(heif->planeReadonly, "heif_image_get_plane_readonly");
        // One missing symbol gives null for the whole table, so a libheif that lacks any of these
        // calls counts as absent.
        return complete ? std::move(heif) : nullptr;
    }
};

// Every file of the family is an ISO base media file whose first box is its
// file type ("ftyp"); anything else is passed over without loading libheif.
bool startsWithFileType(QByteArrayView bytes)
{
    // A box begins with a four-byte size and a four-byte type, and "ftyp" is followed by a
    // four-byte major brand; twelve bytes is the least that holds all three.
    return bytes.size() >= 12 && bytes.sliced(4, 4) == QByteArrayView("ftyp");
}

struct ContextRelease {
    // These deleters only run on pointers obtained through a loaded table, so library() is never
    // null inside them.
    void operator()(heif_context *context) const { Heif::library()->contextFree(context); }
};
struct HandleRelease {
    void operator()(heif_image_handle *handle) const { Heif::library()->handleRelease(handle); }
};
struct ImageRelease {
    void operator()(heif_image *image) const { Heif::library()->imageRelease(image); }
};
struct OptionsRelease {
    void operator()(heif_decoding_options *options) const { Heif::library()->optionsFree(options); }
};

bool succeeded(const heif_error &error)
{
    return error.code == heif_error_Ok;
}

// The size stored in the file, before rotation, like the size test of the
// other formats; a derived image without one reports its output size.
QSize storedSize(const Heif &heif, const heif_image_handle *handle)
{
    // The ispe property gives zero when absent; then the handle's output size stands in.
    const int width = heif.ispeWidth(handle);
    const int height = heif.ispeHeight(handle);
    if (width > 0 && height > 0)
        return QSize(width, height);
    return QSize(heif.handleWidth(handle), heif.handleHeight(handle));
}

QImage copied(const Heif &heif, const heif_image *image, bool alpha, bool premultiplied)
{
    const int width = heif.imageWidth(image, heif_channel_interleaved);
    const int height = heif.imageHeight(image, heif_channel_interleaved);
    // stride is the byte distance between rows of the plane and may exceed width times bytes per
    // pixel, so rows are copied one at a time rather than in one block.
    int stride = 0;
    const uint8_t *plane = heif.planeReadonly(image, heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0)
        return QImage();
    // Chosen to match the chroma requested in decode(): three bytes a pixel for interleaved RGB,
    // four for RGBA, premultiplied when the handle says so.
    const QImage::Format format = !alpha          ? QImage::Format_RGB888
                                  : premultiplied ? QImage::Format_RGBA8888_Premultiplied
                                                  : QImage::Format_RGBA8888;
    QImage result(width, height, format);
    if (result.isNull())
        return QImage();
    // For a 100-pixel-wide RGBA image this is 400 bytes, copied from each row of the plane into
    // each scan line.
    const size_t rowBytes = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), plane + qsizetype(y) * stride, rowBytes);
    return result;
}

} // namespace

bool HeifImageDecoder::recognizes(QByteArrayView bytes)
{
    if (!startsWithFileType(bytes))
        return false;
    const Heif *heif = Heif::library();
    // libheif's type check is given at most the first 64 bytes; a shorter file passes its whole
    // length.
    const int length = int(std::min<qsizetype>(bytes.size(), 64));
    return heif && heif->checkFiletype(reinterpret_cast<const uint8_t *>(bytes.data()), length) != heif_filetype_no;
}

QImage HeifImageDecoder::decode(QByteArrayView bytes, const std::function<bool(QSize)> &acceptsSize)
{
    // Checked again so a caller that skips recognizes() still never loads libheif for other files.
    const Heif *heif = startsWithFileType(bytes) ? Heif::library() : nullptr;
    if (!heif)
        return QImage();
    const std::unique_ptr<heif_context, ContextRelease> context(heif->contextAlloc());
    if (!context)
        return QImage();
    // The context reads `bytes` in place without copying, so the bytes must outlive it; the
    // context is released before this function returns, while the caller's bytes are still alive.
    if (!succeeded(heif->readFromMemory(context.get(), bytes.data(), size_t(bytes.size()), nullptr)))
        return QImage();
    heif_image_handle *primary = nullptr;
    if (!succeeded(heif->primaryHandle(context.get(), &primary)))
        return QImage();
    const std::unique_ptr<heif_image_handle, HandleRelease> handle(primary);
    // Asked before decoding, so a refused size costs only the parse of the file's structure.
    if (!acceptsSize(storedSize(*heif, handle.get())))
        return QImage();

    const bool alpha = heif->hasAlpha(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsRelease> options(heif->optionsAlloc());
    // The default, said out loud: rotation and mirroring are applied.
    options->ignore_transformations = 0;
    heif_image *decoded = nullptr;
    // Asking for RGB with interleaved chroma makes libheif convert from the stored colour space
    // and pack the channels into one plane, the one copied() reads.
    if (!succeeded(heif->decodeImage(handle.get(), &decoded, heif_colorspace_RGB,
                                     alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                                     options.get())))
        return QImage();
    const std::unique_ptr<heif_image, ImageRelease> image(decoded);
    // copied() writes into a QImage of its own, so the result stays valid after `image` and
    // `handle` are released at the end of this scope.
    return copied(*heif, image.get(), alpha, heif->isPremultiplied(handle.get()) != 0);
}
