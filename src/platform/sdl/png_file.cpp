/*
 * Saves images as 8-bit RGBA PNGs and loads PNGs back into four bytes per pixel, through libpng.
 * Both directions build a table of pointers into the image's own buffer, so rows are written and
 * read in place. Loading takes two steps, since the buffer can be allocated only once the header
 * has given the size. The helpers that call setjmp turn a libpng error into false, and their
 * callers, which own the file and the C++ objects, clean up.
 */
#include "platform/sdl/png_file.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace zivolo {

namespace {

// A broken file is an ordinary failure: nothing on the console.
void on_error(png_structp png, png_const_charp) {
    // libpng does not allow an error handler to return, so this jumps to the setjmp of the helper
    // now running.
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp, so these two keep to plain C locals
// between setjmp and the last libpng call.
bool write_rows(FILE* file, int width, int height, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error in a libpng call below resumes here with a nonzero value, so the structs are freed
    // on this path or at the end, not on both.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
};

// Reads the header and sets up the conversions that make each row RGBA. On false the caller still
// owns png and info.
bool read_header(FILE* file, png_structp png, png_infop info, Header* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_read_info(png, info);
    int depth = 0;
    int color = 0;
    png_get_IHDR(png, info, &out->width, &out->height, &depth, &color, nullptr, nullptr, nullptr);
    // Everything becomes 8-bit RGBA.
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    // Transparency stored in a tRNS chunk becomes an alpha channel here, which is why the filler
    // below skips pictures that have one.
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY || color == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Pixels without alpha get an opaque fourth byte after blue.
    if (!(color & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    // Applies the conversions to info; before this call the row size would still be that of the
    // file's own format.
    png_read_update_info(png, info);
    // The caller allocates width * 4 bytes per row, so any other size is refused: a width of 100
    // must give exactly 400.
    return png_get_rowbytes(png, info) == static_cast<size_t>(out->width) * 4;
}

bool read_rows(png_structp png, png_bytep* rows) {
    // The jump target set in read_header ended when that function returned, so this one sets its
    // own.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Far larger than any screen; keeps a forged header from asking for gigabytes.
constexpr png_uint_32 MAX_SIDE = 16384;

}  // namespace

bool PngFile::save(const std::string& path, const Image& image) {
    if (image.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    // libpng's row type is not const, but writing only reads through these pointers.
    auto* base = const_cast<uint8_t*>(image.rgba().data());
    for (int y = 0; y < image.height(); ++y) {
        rows[static_cast<size_t>(y)] = base + static_cast<size_t>(y) * image.width() * 4;
    }
    bool ok = write_rows(file, image.width(), image.height(), rows.data());
    // Flush and close stand left of && so they run even after a failure. Buffered bytes may fail
    // to reach the disk only at this point, and then the partial file is removed.
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) std::remove(path.c_str());
    return ok;
}

Image PngFile::load(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return {};
    png_byte signature[8] = {};
    if (std::fread(signature, 1, 8, file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(file);
        return {};
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    Image image;
    if (info != nullptr) {
        // The signature check has already consumed eight bytes, so libpng must start after them.
        png_set_sig_bytes(png, 8);
        // A larger header makes png_read_info fail, before any pixel buffer is allocated.
        png_set_user_limits(png, MAX_SIDE, MAX_SIDE);
        Header header;
        if (read_header(file, png, info, &header) && header.width > 0 && header.height > 0) {
            Image decoded(static_cast<int>(header.width), static_cast<int>(header.height));
            std::vector<png_bytep> rows(header.height);
            for (png_uint_32 y = 0; y < header.height; ++y) {
                rows[y] = decoded.rgba().data() + static_cast<size_t>(y) * header.width * 4;
            }
            // The picture is handed over only when every row has decoded, so a truncated file
            // gives an empty image, not half of one.
            if (read_rows(png, rows.data())) image = std::move(decoded);
        }
    }
    png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr,
                            nullptr);
    std::fclose(file);
    return image;
}

}  // namespace zivolo
